// Three stages made through the editor's widgets, stored, then run by the engine over a CSV.
#include "pipeline/io/byte_stream.h"
#include "pipeline/io/csv_processor.h"
#include "pipeline/model/runtime_context.h"
#include "pipeline/model/stage_reporter.h"
#include "pipeline/run/run_pipeline.h"
#include "pipeline/services/pipeline_service.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"
#include "ui/editor/pipeline_edit.h"
#include "ui/editor/stage_kind_page.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/outlined_dropdown.h"
#include "ui/kit/tab_controller.h"
#include "ui/models/date_formula.h"
#include "ui/run/run_flow_support.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

// Each row settles one branch. Ann passes by amount and day, Dan's 20 by amount alone, while Bob's
// 7 and Dan's 5 fail both sides of the OR. Cleo and Eve pass the OR but have no "n" in their
// names. The days in 2999 keep the result the same whatever day the test runs.
constexpr char stageEditorsEndToEndInputCsv[] = "Name,Amount,Day\r\n"
                                                "Ann,12,2024-03-05\r\n"
                                                "Bob,7,2999-01-01\r\n"
                                                "Cleo,3,2024-06-01\r\n"
                                                "Dan,20,2999-02-01\r\n"
                                                "Eve,30,2024-02-01\r\n"
                                                "Dan,5,2999-03-01\r\n";

class EditorStages : public test::StageKindPage, public testing::Test {
protected:
    void SetUp() override
    {
        // The helper's columns are replaced below by the three of the CSV, in the same order;
        // their ids nm, amt and day are what the stages refer to.
        PipelineDetail seeded = test::runnablePipeline(u"People"_s, { u"v1"_s });
        auto day = std::make_shared<TableColumn>(u"Day"_s, ColumnType::date, u"day"_s);
        // Matches the way days are written in the CSV, such as 2024-03-05.
        day->format = u"{::yyyy}-{::MM}-{::dd}"_s;
        seeded.input.columns
            = { std::make_shared<TableColumn>(u"Name"_s, ColumnType::text, u"nm"_s),
                  std::make_shared<TableColumn>(u"Amount"_s, ColumnType::number, u"amt"_s), day };
        test::seedPipeline(shell, seeded);
        // The editor works on its own copy of the seeded pipeline; the shared id is what lets
        // stored() find the saved one again.
        detail = std::make_shared<PipelineDetail>(seeded);
        // The inherited helpers read these members: chooseColumn looks up column ids in the table
        // when there is no drop-down, and action presses a labelled button when wide is set. They
        // are filled by hand because open() is not used here.
        table.columns = seeded.input.columns;
        table.variables = seeded.input.variables;
        wide = true;
        navigator = test::makeNavigator(QSize(1200, 900));
        edit = new PipelineEdit(
            { .detail = detail, .servicePack = shell.servicePack.get(), .wide = true });
        navigator->push(edit);
        settle();
        // Tab 1 holds the stages, where "Add stage" is found.
        edit->scaffold()->tabController()->setIndex(1);
        settle();
    }
    void addStage(StageType type)
    {
        press(u"Add stage"_s);
        // pageSave() works through page, so it must point at the page just pushed, not at the one
        // of the previous stage.
        page = qobject_cast<StageConfigWidget *>(top());
        ASSERT_TRUE(page);
        press(u"select_stage_type"_s);
        press(u"stage_type_"_s + QString::fromLatin1(enumName(type)));
    }
    PipelineDetail stored()
    {
        // Asks the service for its list instead of looking at detail, so the test sees what was
        // really stored and not the editor's memory.
        RecordingPageContext context;
        const PipelineListing listing
            = runTask(shell.servicePack->pipelineService().listPipelines(context));
        for (const PipelineDetail &one : listing.pipelines) {
            if (one.id == detail->id)
                return one;
        }
        // ASSERT macros cannot be used in a function that returns a value, so the failure is
        // recorded and an empty pipeline returned; the caller's check of the stage count then
        // stops the test.
        ADD_FAILURE() << "not stored";
        return {};
    }

    test::Shell shell;
    std::shared_ptr<PipelineDetail> detail;
    PipelineEdit *edit = nullptr;
};

TEST_F(EditorStages, FilterSortAndGroupRunAsStored)
{
    // AND(OR(Amount > 10, Day is before today), Name contains the variable).
    addStage(StageType::filter);
    // Each Add puts a dialog on top and each save_button press closes the topmost one, so the
    // presses must follow the nesting: group, its two conditions, the group's own save, then the
    // Name condition and the page.
    action(u"Add condition group"_s);
    action(u"Add condition"_s);
    chooseColumn(u"condition_column"_s, u"Amount"_s);
    // Operators are picked by position, so a new order in the drop-down changes what this test
    // builds.
    chooseIn(u"condition_operator"_s, 3);
    typeInto(u"condition_value"_s, u"10"_s);
    press(u"save_button"_s);
    action(u"Add condition"_s);
    chooseColumn(u"condition_column"_s, u"Day"_s);
    chooseIn(u"condition_operator"_s, 1);
    // This control is looked up as a bare OutlinedDropdown, which chooseIn does not handle.
    // Setting the index from code does not emit activated, so the signal is sent by hand as a
    // user's choice would.
    QComboBox *kind = find<OutlinedDropdown>(top(), u"date_kind"_s)->comboBox();
    kind->setCurrentIndex(int(DateValue::today));
    Q_EMIT kind->activated(int(DateValue::today));
    settle();
    press(u"save_button"_s);
    // The OR matters to the result: Dan's 20 has a day in 2999, so an AND here would drop him.
    press(u"filter_op_or"_s);
    press(u"save_button"_s); // the nested dialog
    action(u"Add condition"_s);
    chooseColumn(u"condition_column"_s, u"Name"_s);
    press(u"condition_use_var"_s);
    chooseIn(u"condition_variable"_s, 0);
    press(u"save_button"_s);
    ASSERT_TRUE(pageSave()->isEnabled());
    press(u"save_button"_s);

    addStage(StageType::sort);
    action(u"Add condition"_s);
    chooseColumn(u"sort_column"_s, u"Amount"_s);
    chooseIn(u"sort_order"_s, 1);
    // The first press saves the condition's sheet, the second the stage page.
    press(u"save_button"_s);
    press(u"save_button"_s);

    addStage(StageType::group);
    action(u"Add group column"_s);
    press(u"column_pick_nm"_s);
    action(u"Add aggregation"_s);
    typeInto(u"agg_name"_s, u"total"_s);
    chooseColumn(u"agg_source"_s, u"Amount"_s);
    // Entry 2 has to be the sum for the totals below to hold.
    chooseIn(u"agg_function"_s, 2);
    press(u"save_button"_s);
    press(u"save_button"_s);

    PipelineDetail document = stored();
    ASSERT_EQ(document.stages.size(), 3u);
    EXPECT_EQ(document.stages[0].type, StageType::filter);
    EXPECT_EQ(document.stages[1].type, StageType::sort);
    EXPECT_EQ(document.stages[2].type, StageType::group);

    // The file is loaded and preprocessed before build, which turns its records into typed rows
    // through the column mapping.
    CsvProcessorService loader(ByteStream::fromBytes(QByteArray(stageEditorsEndToEndInputCsv)));
    runTask(loader.load());
    loader.preprocess(LoadTableConfig {});
    RuntimeConfig config;
    // The CSV has its fields in the order of the pipeline's columns, so column i maps to field i.
    // A cell that does not fit its type stops the build instead of being skipped.
    for (size_t i = 0; i < document.input.columns.size(); ++i)
        config.mapColumnConfig.set(
            document.input.columns[i]->id, MapColumnConfig { true, int64_t(i), InvalidOp::stop });
    std::vector<TableRow> rows = loader.build(document, config);
    ColumnMap columnMap;
    for (size_t i = 0; i < document.input.columns.size(); ++i)
        columnMap.set(
            document.input.columns[i]->id, ColumnEntry { int64_t(i), document.input.columns[i] });
    OrderedMap<Value> variables;
    // The filter's variable condition becomes "Name contains n", which Ann and Dan meet.
    variables.set(u"v1"_s, Value(u"n"_s));
    RuntimeContext ctx(columnMap, nullptr, config.extraHeaders, variables);
    ctx.rows = std::move(rows);
    // One reporter for each of the three stages, in step with stageCount below.
    std::vector<StageReporter> reporters(3);
    RecordingPageContext page;
    runTask(runPipeline(page, ctx, document, reporters,
        { .onFile = [](const QString &, FileSaverPtr) {}, .stageCount = 3 }));

    // Ann and Dan (20) pass both tests; sorted by Amount, descending, then summed per name.
    ASSERT_EQ(ctx.rows.size(), 2u);
    // Value 0 is the group column and value 1 the total. The vector also checks order: Dan's 20
    // comes before Ann's 12, so grouping must keep the order the sort made.
    std::vector<std::pair<QString, double>> got;
    for (const TableRow &row : ctx.rows)
        got.emplace_back(row.values.at(0).defaultText(), row.values.at(1).numberAsDouble());
    EXPECT_EQ(
        got, (std::vector<std::pair<QString, double>> { { u"Dan"_s, 20 }, { u"Ann"_s, 12 } }));
}

} // namespace
} // namespace plenwick
