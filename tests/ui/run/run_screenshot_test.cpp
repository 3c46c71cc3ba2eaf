/*
 * Drives one app window through the screens for sharing, loading, column matching, variables and
 * running, and saves a picture of each. A single parameterised test body does this against a fake
 * service that holds one pipeline. Each step opens a screen over the list and hands over to a
 * shared lambda, which saves the picture and returns to the list, so no step builds on the page of
 * the step before. The checks look at the size of each saved file, not at what it shows.
 */
#include "pipeline/io/csv_processor.h"
#include "pipeline/io/empty_processor.h"
#include "pipeline/io/excel_processor.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "ui/kit/column_selector.h"
#include "ui/kit/date_filter.h"
#include "ui/kit/push_widget.h"
#include "ui/run/column_matcher.h"
#include "ui/run/empty_loader.h"
#include "ui/run/file_loader.h"
#include "ui/run/run_dialog.h"
#include "ui/run/run_flow_support.h"
#include "ui/run/run_picker.h"
#include "ui/run/variable_input.h"
#include "ui/shell/pipeline_operator.h"
#include "ui/ui_test_support.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <ostream>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::settle;

// The name both prefixes the picture files and names the test, so it must differ from case to
// case.
struct RunShotCase {
    const char *name;
    const char *themeMode;
    bool wide;
};

// GoogleTest finds this function through the argument's namespace and prints the name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const RunShotCase &c, std::ostream *os)
{
    *os << c.name;
}

class RunScreens : public testing::TestWithParam<RunShotCase> {};

TEST_P(RunScreens, ActionsSharingPickerAndLoaders)
{
    const RunShotCase &c = GetParam();
    // Declared before the shell, so it is destroyed after it and outlives everything that talks to
    // its address.
    FakeService service;
    PipelineDetail detail = test::runnablePipeline(u"Weekly sales"_s);
    detail.description = u"One sheet per region, sorted by revenue."_s;
    service.addPipeline(detail.id, detail.toJson());
    test::Shell shell({}, {}, service.baseAddress());
    // Theme and token are both in place before showRoot builds the window, so the first load
    // already runs with them.
    shell.prefs->setString(u"themeMode"_s, QString::fromUtf8(c.themeMode));
    runTask(shell.servicePack->setToken(u"token"_s));
    auto root = shell.showRoot(c.wide ? QSize(1280, 860) : QSize(420, 800));
    PipelineList *list = test::listOf(*root);
    ASSERT_TRUE(test::waitUntil([&] { return !list->isLoading(); }));
    // Guards the index 0 in the next line, and can hold only once loading has ended.
    ASSERT_EQ(list->pipelines().size(), 1u);
    auto op = list->operatorFor(list->pipelines()[0], true);
    Navigator *navigator = root->navigator();
    const QString prefix = QString::fromUtf8(c.name) + u'_';
    // The first settle lets the page just opened finish showing before the picture; the last lets
    // the pop finish before the next step opens its own page over the list.
    auto shoot = [&](const QString &screen) {
        settle();
        const QString path = test::saveScreenshot(root.get(), prefix + screen);
        // QFileInfo reports size 0 for a file that does not exist, so a picture that was never
        // written fails here too. EXPECT, unlike ASSERT, lets the other screens still be taken.
        EXPECT_GT(QFileInfo(path).size(), 1000) << screen.toStdString();
        navigator->popUntilFirst();
        settle();
    };

    RouteOptions sheet;
    sheet.kind = RouteKind::bottomSheet;
    sheet.showDragHandle = true;
    navigator->push(op->makeActionsSheet(), sheet);
    shoot(u"actions_sheet"_s);

    op->share(list);
    shoot(u"share_form"_s);

    op->shareCode(list);
    // The dialog may come later than one settle, so it is awaited by name; otherwise the picture
    // could show the bare list.
    ASSERT_TRUE(test::waitUntil([&] { return test::openDialog(*root, u"share_code_dialog"_s); }));
    shoot(u"share_code_dialog"_s);

    // Only the picker itself is wanted, so the coroutine that would receive the chosen processor
    // finishes at once.
    selectRun(list, *shell.servicePack, { .wide = c.wide, .allowEmpty = true },
        [](QWidget *, QString, std::shared_ptr<ProcessorService>) -> QCoro::Task<void> {
            co_return;
        });
    shoot(u"run_picker"_s);

    auto workbook
        = std::make_shared<ExcelProcessorService>(ByteStream::fromBytes(test::twoSheetWorkbook()));
    // The workbook is loaded to the end before the page receives it.
    runTask(workbook->load());
    auto fileConfig = std::make_shared<RuntimeConfig>();
    fileConfig->limit = 100;
    pushWidget(list, c.wide,
        new FileLoader({ detail, fileConfig, workbook, shell.servicePack.get(), c.wide }));
    shoot(u"file_loader"_s);

    pushWidget(list, c.wide,
        new EmptyLoader({ detail, std::make_shared<RuntimeConfig>(),
            std::make_shared<EmptyProcessorService>(), shell.servicePack.get(), c.wide }));
    shoot(u"empty_loader"_s);

    // Matching a file's columns, with the preview and the pick list.
    PipelineDetail typed = detail;
    // The first three names differ from the file's headers only in letter case; "comment" has no
    // header that resembles it.
    typed.input.columns = { std::make_shared<TableColumn>(u"region"_s, ColumnType::text, u"t"_s),
        std::make_shared<TableColumn>(u"revenue"_s, ColumnType::number, u"n"_s),
        std::make_shared<TableColumn>(u"week"_s, ColumnType::date, u"d"_s),
        std::make_shared<TableColumn>(u"comment"_s, ColumnType::text, u"c"_s) };
    QByteArray csv = "Region,REVENUE,Week,\"\"\n";
    // Row 1 gives "North 1,137.5,2024-01-2," and row 60 gives "North 60,8250,2024-01-5,". The
    // remainder by 28 keeps the day between 1 and 28, and the trailing comma leaves the fourth
    // field empty.
    for (int row = 1; row <= 60; ++row)
        csv += "North " + QByteArray::number(row) + "," + QByteArray::number(row * 137.5)
            + ",2024-01-" + QByteArray::number(row % 28 + 1) + ",\n";
    auto table = std::make_shared<CsvProcessorService>(ByteStream::fromBytes(csv));
    runTask(table->load());
    table->preprocess(LoadTableConfig());
    auto matcherConfig = std::make_shared<RuntimeConfig>();
    // Each picture closes the matcher, so it is built anew for the next one, while the table and
    // the config are shared by all three. The settle makes the new page the top content before the
    // steps below look inside it.
    auto openMatcher = [&] {
        pushWidget(list, c.wide,
            new ColumnMatcher({ typed, matcherConfig, table, shell.servicePack.get(), c.wide }));
        settle();
    };
    openMatcher();
    shoot(u"column_matcher"_s);
    openMatcher();
    // The button's key ends in the column's id, so this one previews "revenue", whose id is "n".
    if (auto *preview = test::find<QAbstractButton>(navigator->topContent(), u"preview_n"_s))
        preview->click();
    shoot(u"column_matcher_preview"_s);
    openMatcher();
    ColumnList fileColumns;
    // The size is read before the push, so the ids count from "0" for "Region" to "3" for "Column
    // 3".
    for (const char *name : { "Region", "REVENUE", "Week", "Column 3" })
        fileColumns.push_back(std::make_shared<TableColumn>(
            QString::fromUtf8(name), ColumnType::text, QString::number(fileColumns.size())));
    showColumnSelectSheet(fileColumns, navigator->topContent(), {}, { .wide = c.wide });
    shoot(u"column_pick_list"_s);

    // Every kind of variable, the dates exact with time and weeks from their start.
    PipelineDetail withVariables = detail;
    auto region = std::make_shared<TableColumn>(u"region"_s, ColumnType::text, u"vr"_s);
    region->options = QStringList { u"North"_s, u"South"_s, u"East"_s };
    withVariables.input.variables
        = { std::make_shared<TableColumn>(u"title"_s, ColumnType::text, u"vt"_s),
              std::make_shared<TableColumn>(u"minimum"_s, ColumnType::number, u"vn"_s), region,
              std::make_shared<TableColumn>(u"since"_s, ColumnType::date, u"vd"_s),
              std::make_shared<TableColumn>(u"until"_s, ColumnType::date, u"vw"_s) };
    auto variableConfig = std::make_shared<RuntimeConfig>();
    // Values are keyed by the id of a variable, not its name: "vt" belongs to "title".
    variableConfig->variables.set(u"vt"_s, u"Weekly report"_s);
    variableConfig->variables.set(u"vn"_s, u"-12.5"_s);
    variableConfig->variables.set(u"vr"_s, u"South"_s);
    variableConfig->variables.set(u"vd"_s, u"DATE(1990,7,23,13,22,59)"_s);
    // A raw string, because the formula has quotes of its own. It goes one week back from today
    // and then to the start of that week.
    variableConfig->variables.set(
        u"vw"_s, uR"(STARTOF(DATEADD(TODAY(),-1,"weeks"), "weeks-sun"))"_s);
    pushWidget(list, c.wide,
        new VariableInput({ withVariables, variableConfig,
            std::make_shared<EmptyProcessorService>(), shell.servicePack.get(), c.wide }));
    shoot(u"variable_input"_s);

    // The pickers of an exact date, and the run dialog stand-in with the run's variables.
    pickDate(list, QDate(1990, 7, 23));
    shoot(u"date_picker"_s);
    pickTime(list, { 13, 22 });
    shoot(u"time_picker"_s);
    // Three default-made rows are enough here, since no value in them is checked.
    openRunDialog(
        list, withVariables, variableConfig, std::vector<TableRow>(3), *shell.servicePack, c.wide);
    shoot(u"run_dialog"_s);
}

// GoogleTest accepts only letters, digits and underscores in these suffixes, which the case names
// keep to.
INSTANTIATE_TEST_SUITE_P(Screenshots, RunScreens,
    testing::Values(RunShotCase { "run_narrow_light", "light", false },
        RunShotCase { "run_narrow_dark", "dark", false },
        RunShotCase { "run_wide_light", "light", true },
        RunShotCase { "run_wide_dark", "dark", true }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
