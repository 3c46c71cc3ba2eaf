/*
 * Checks the rules of the editor's Input tab: which names the edit sheet accepts, what a type
 * change clears or keeps, and what loading a file replaces. The name table runs over an in-memory
 * pipeline whose stages add and replace columns, because a new name is judged against what the
 * stages produce as well. The sheet tests use a stored pipeline and compare the detail in memory
 * with the one read back through the service. Both parts work the sheet through the widgets on top
 * of the navigator.
 */
#include "pipeline/model/stage_test_config.h"
#include "pipeline/services/pipeline_service.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"
#include "ui/editor/pipeline_edit.h"
#include "ui/kit/outlined_dropdown.h"
#include "ui/run/run_flow_support.h"
#include "ui/ui_test_support.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using namespace plenwick::testing_stage;
using test::find;
using test::settle;

// A grouping as the chain sees it: the column "old" goes, "grouped" takes its place.
class ReplacingConfig : public TestStageConfig {
public:
    // Edits the context in place, so later stages see the result. The column is matched by its id
    // "o", not by its name; if it is absent, nothing is removed and "grouped" is still appended.
    void updateStageContext(StageContext &ctx) const override
    {
        std::erase_if(ctx.columns, [](const ColumnPtr &column) { return column->id == u"o"_s; });
        ctx.columns.push_back(std::make_shared<TableColumn>(u"grouped"_s, ColumnType::text));
    }
    std::shared_ptr<StageConfig> clone() const override
    {
        // Copies the full type, so the clone keeps the replacement above. The log is a shared
        // pointer, so original and clone write to the same list.
        return std::make_shared<ReplacingConfig>(*this);
    }
};

// Input columns "track" (t) and "old" (o), the variable "region"; a stage adds "added" and a
// grouping replaces "old" by "grouped".
std::shared_ptr<PipelineDetail> stagedPipeline()
{
    auto detail = std::make_shared<PipelineDetail>();
    detail->id = u"staged"_s;
    detail->name = u"Staged"_s;
    // Fixed ids let the table name a row to tap. Along the chain the columns go from track, old to
    // track, old, added and end as track, added, grouped.
    detail->input.columns = { std::make_shared<TableColumn>(u"track"_s, ColumnType::text, u"t"_s),
        std::make_shared<TableColumn>(u"old"_s, ColumnType::text, u"o"_s) };
    detail->input.variables
        = { std::make_shared<TableColumn>(u"region"_s, ColumnType::text, u"r"_s) };
    auto log = std::make_shared<QStringList>();
    detail->stages.push_back(testStage(testConfig(u"adds"_s, log, u"added"_s)));
    auto grouping = std::make_shared<ReplacingConfig>();
    grouping->label = u"groups"_s;
    grouping->log = log;
    detail->stages.push_back(testStage(grouping));
    return detail;
}

struct PipelineInputNameCase {
    const char *name;
    // "Add column", "Add variable", or the id of the input column whose row is tapped.
    QString open;
    QString typed;
    // An empty message means that no error shows and that Save is enabled.
    QString message;
};

void PrintTo(const PipelineInputNameCase &c, std::ostream *os)
{
    *os << c.name;
}

class InputNameCheck : public testing::TestWithParam<PipelineInputNameCase> {};

TEST_P(InputNameCheck, MessageAndSave)
{
    const PipelineInputNameCase &c = GetParam();
    // The page gets a raw pointer into the shell, so the shell is declared before the navigator
    // and outlives it. The pipeline is not stored, since these cases do not save.
    test::Shell shell;
    auto navigator = test::makeNavigator({ 1200, 800 });
    auto *edit = new PipelineEdit({
        .detail = stagedPipeline(),
        .servicePack = shell.servicePack.get(),
        .wide = true,
    });
    navigator->push(edit);
    settle();
    // The prefix tells an action from a column id, so an id in the table must not begin with "Add
    // ".
    if (c.open.startsWith(u"Add "_s))
        test::pressKey(navigator.get(), c.open);
    else
        test::tap(find(edit, u"input_row_"_s + c.open));
    settle();
    QWidget *top = navigator->topContent();
    ASSERT_TRUE(find(top, u"column_edit_sheet"_s));
    test::typeInto(top, u"edit_name_input"_s, c.typed);
    auto *error = find<QLabel>(top, u"edit_error"_s);
    // The text counts just while the label is visible; a hidden label is read as no message.
    EXPECT_EQ(error->isVisibleTo(top) ? error->text() : QString(), c.message);
    EXPECT_EQ(find<QPushButton>(top, u"save_button"_s)->isEnabled(), c.message.isEmpty());
}

// The cases fit a check against the end of the chain, track, added and grouped. "old" is therefore
// free again although it is still an input column, while "added" clashes although no input has it.
// A column does not clash with its own name, upper and lower case differ, and variables are
// compared among themselves, so a variable may be called "track".
INSTANTIATE_TEST_SUITE_P(Editor, InputNameCheck,
    testing::Values(PipelineInputNameCase { "new_column_empty", u"Add column"_s, u""_s,
                        u"Column name is empty."_s },
        PipelineInputNameCase { "new_column_named_like_an_input", u"Add column"_s, u"track"_s,
            u"A column named track already exists."_s },
        PipelineInputNameCase { "own_name_again", u"t"_s, u"track"_s, u""_s },
        PipelineInputNameCase { "edited_into_a_name_a_stage_adds", u"t"_s, u"added"_s,
            u"A column named added already exists."_s },
        PipelineInputNameCase { "name_a_stage_adds", u"Add column"_s, u"added"_s,
            u"A column named added already exists."_s },
        PipelineInputNameCase { "name_a_grouping_adds", u"Add column"_s, u"grouped"_s,
            u"A column named grouped already exists."_s },
        PipelineInputNameCase { "name_a_grouping_replaced", u"Add column"_s, u"old"_s, u""_s },
        PipelineInputNameCase { "case_matters", u"Add column"_s, u"Track"_s, u""_s },
        PipelineInputNameCase {
            "new_variable_empty", u"Add variable"_s, u""_s, u"Variable name is empty."_s },
        PipelineInputNameCase { "new_variable_clashes", u"Add variable"_s, u"region"_s,
            u"A variable named region already exists."_s },
        PipelineInputNameCase {
            "variable_may_share_a_column_name", u"Add variable"_s, u"track"_s, u""_s }),
    [](const auto &info) { return std::string(info.param.name); });

// An editor over a stored pipeline with a dated column and a variable with an option.
class InputSheet : public testing::Test {
protected:
    // The dated column comes after the pipeline's own "track", so the tests find it at index 1 and
    // its row under the fixed id "w".
    void SetUp() override
    {
        PipelineDetail seeded = test::runnablePipeline(u"Dated"_s, { u"v1"_s });
        auto when = std::make_shared<TableColumn>(u"when"_s, ColumnType::date, u"w"_s);
        when->format = u"{::dd}.{::MM}.{::yyyy}"_s;
        when->locale = u"de-DE"_s;
        seeded.input.columns.push_back(when);
        seeded.input.variables[0]->options = QStringList { u"x"_s };
        test::seedPipeline(shell, seeded);
        detail = std::make_shared<PipelineDetail>(seeded);
        navigator = test::makeNavigator({ 1200, 800 });
        edit = new PipelineEdit(
            { .detail = detail, .servicePack = shell.servicePack.get(), .wide = true });
        navigator->push(edit);
        settle();
    }

    PipelineDetail stored()
    {
        RecordingPageContext context;
        const PipelineListing listing
            = runTask(shell.servicePack->pipelineService().listPipelines(context));
        // SetUp stores a single pipeline, so the first entry is the one under test.
        return listing.pipelines.at(0);
    }

    QWidget *top() const { return navigator->topContent(); }
    void chooseType(const QString &type)
    {
        Q_EMIT find<OutlinedDropdown>(top(), u"edit_type_input"_s)->chosen(type);
        settle();
    }

    // Declared first and so destroyed last, because the page was given a raw pointer to its
    // service pack.
    test::Shell shell;
    std::shared_ptr<PipelineDetail> detail;
    std::unique_ptr<Navigator> navigator;
    PipelineEdit *edit = nullptr;
};

TEST_F(InputSheet, ChangingTheTypeClearsTheFormatAndTheLocale)
{
    test::tap(find(edit, u"input_row_w"_s));
    settle();
    // The pattern puts day, month and year in that order, so the sample 23 July 1990 reads
    // 23.07.1990.
    EXPECT_EQ(find<QPushButton>(top(), u"input_format"_s)->text(), u"23.07.1990"_s);
    chooseType(u"number"_s);
    EXPECT_FALSE(find(top(), u"input_format"_s)->isVisibleTo(top()));
    EXPECT_FALSE(find(top(), u"date_note"_s)->isVisibleTo(top()));
    // Going back to date is the real test: had the format been merely hidden with its button, the
    // old sample would show again instead of Unknown.
    chooseType(u"date"_s);
    EXPECT_EQ(find<QPushButton>(top(), u"input_format"_s)->text(), u"Unknown"_s);
    test::pressKey(navigator.get(), u"save_button"_s);
    EXPECT_EQ(detail->input.columns[1]->format, QString());
    EXPECT_EQ(detail->input.columns[1]->locale, QString());
    EXPECT_EQ(stored().input.columns[1]->format, QString());
}

TEST_F(InputSheet, AVariablesOptionsSurviveANumberType)
{
    find(edit, u"input_mode"_s)->setProperty("currentIndex", 1);
    settle();
    test::tap(find(edit, u"input_row_v1"_s));
    settle();
    EXPECT_TRUE(find(top(), u"enable_var_select"_s)->isVisibleTo(top()));
    chooseType(u"number"_s);
    // Only the switch disappears for a number; the option list stays and is saved with the new
    // type.
    EXPECT_FALSE(find(top(), u"enable_var_select"_s)->isVisibleTo(top()));
    EXPECT_TRUE(find(top(), u"add_option"_s)->isVisibleTo(top())) << "the options still show";
    test::pressKey(navigator.get(), u"save_button"_s);
    EXPECT_EQ(detail->input.variables[0]->type, ColumnType::number);
    EXPECT_EQ(detail->input.variables[0]->options, QStringList { u"x"_s });
    EXPECT_EQ(stored().input.variables[0]->options, QStringList { u"x"_s });
}

TEST_F(InputSheet, ColumnsLoadedFromAFileWithoutColumnsReplaceThemAll)
{
    // The JSON holds a row but yields no columns here, so saving the sheet empties the column
    // list.
    shell.picker->scriptFile(u"rows.json"_s, R"([{"track":"A"}])");
    test::pressKey(navigator.get(), u"Load columns from file"_s);
    test::pressKey(navigator.get(), u"run_local"_s);
    ASSERT_TRUE(test::waitUntil([&] { return find(top(), u"load_columns_sheet"_s) != nullptr; }));
    test::pressKey(navigator.get(), u"save_button"_s);
    // The detail starts with two columns, so this waits for a real change before the store is
    // read.
    ASSERT_TRUE(test::waitUntil([&] { return detail->input.columns.empty(); }));
    settle();
    EXPECT_TRUE(stored().input.columns.empty());
    EXPECT_EQ(detail->input.variables.size(), 1u) << "the variables stay";
}

} // namespace
} // namespace plenwick
