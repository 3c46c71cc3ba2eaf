/*
 * Renders the editor and the wide pipeline list in a table of layouts, themes and scenes and saves
 * one screenshot per row. The test stores a pipeline, shows the root window, opens the editor if
 * the layout needs it, presses an optional key and then lets setScene bring up a sheet or a
 * selection. The pictures are not compared with a reference; the test checks just that a file of
 * some size was written. Failures on the way there come from the waits and lookups.
 */
#include "ui/editor/date_format_seam.h"
#include "ui/editor/pipeline_edit.h"
#include "ui/kit/outlined_dropdown.h"
#include "ui/run/run_flow_support.h"
#include "ui/shell/pipeline_list_wide.h"
#include "ui/shell/shell_fixture.h"
#include "ui/ui_test_support.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <ostream>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;

// What is on screen besides the editor.
enum class Scene {
    editor, // the editor alone, or a key pressed (`open`)
    columnDate, // a new date column with a chosen input format
    columnError, // a new column named like an existing one
    variableOptions, // a variable with its options
    loadColumns, // the sheet of "Load columns from file"
    manyPipelines, // the wide list of four pipelines, one invalid, the second selected
};

// Rows are filled by position, so one that sets a scene has to pass "" for the key before it. The
// name serves both as test suffix and as screenshot name, so it must be unique.
struct EditorShot {
    const char *name;
    const char *themeMode;
    bool wide;
    // False removes the variables as well as the columns. The columnError and variableOptions
    // scenes need true, since they rely on the seeded "revenue" column and the first variable.
    bool withColumns;
    const char *open = ""; // a key pressed before the shot, "" none
    Scene scene = Scene::editor;
};

void PrintTo(const EditorShot &c, std::ostream *os)
{
    *os << c.name;
}

class PipelineEditorShots : public testing::TestWithParam<EditorShot> {};

// Runs one of the Input tab's actions: the page's button (wide) or through the "+" (narrow).
void openAdd(Plenwick &root, bool wide, const QString &action)
{
    // The narrow page has a single button for its three actions. Pressing it brings up the choice
    // from which the second press below picks.
    if (!wide)
        test::pressKey(
            root.navigator()->topContent(), u"Add column/Add variable/Load columns from file"_s);
    // The top is asked for again, because the narrow press may have put something new there.
    test::pressKey(root.navigator()->topContent(), action);
}

// Stores three pipelines next to the one under test, which the caller stores afterwards as the
// fourth.
void seedOthers(test::Shell &shell)
{
    PipelineDetail contacts = test::runnablePipeline(u"Contacts clean-up"_s);
    contacts.description = u"Removes duplicate contacts, trims every name and keeps only the "
                           "addresses that look like e-mail addresses, so the export can go "
                           "straight into the newsletter tool."_s;
    test::seedPipeline(shell, contacts);
    PipelineDetail broken = test::runnablePipeline(u"Broken output"_s);
    // The output names "missing", which is defined nowhere here, and so gives the list its one
    // invalid pipeline.
    ExportConfig output(mainTableName, u"csv"_s);
    output.configs.push_back({ u"missing"_s });
    broken.exports.push_back(output);
    test::seedPipeline(shell, broken);
    test::seedPipeline(shell, test::runnablePipeline(u"Monthly report"_s));
}

// Expects the editor to be on screen already and ends with a settle for the picture. A failed
// ASSERT in here leaves just this function; the caller still goes on to take the screenshot.
void setScene(
    test::Shell &shell, Plenwick &root, const EditorShot &shot, const PipelineDetail &detail)
{
    QWidget *top = root.navigator()->topContent();
    switch (shot.scene) {
    case Scene::editor:
        break;
    case Scene::columnDate: {
        setDateFormatSelector([](QWidget *, QString, QString, bool,
                                  DateFormatCallbacks callbacks) -> QCoro::Task<void> {
            callbacks.onFormat(u"{::dd}.{::MM}.{::yyyy} {::HH}:{::mm}"_s);
            co_return;
        });
        openAdd(root, shot.wide, u"Add column"_s);
        // The sheet now covers the page, so the pointer taken at the start has to be replaced
        // before typing.
        top = root.navigator()->topContent();
        // Differs from the seeded "sold on", so no name clash shows up in this picture.
        test::typeInto(top, u"edit_name_input"_s, u"sold at"_s);
        Q_EMIT test::find<OutlinedDropdown>(top, u"edit_type_input"_s)->chosen(u"date"_s);
        test::settle();
        test::pressKey(top, u"input_format"_s);
        setDateFormatSelector({});
        break;
    }
    case Scene::columnError:
        openAdd(root, shot.wide, u"Add column"_s);
        // The seeded pipeline already has a "revenue" column, which is what brings up the error.
        test::typeInto(root.navigator()->topContent(), u"edit_name_input"_s, u"revenue"_s);
        break;
    case Scene::variableOptions:
        test::find(top, u"input_mode"_s)->setProperty("currentIndex", 1);
        test::settle();
        test::tap(test::find(top, u"input_row_"_s + detail.input.variables[0]->id));
        break;
    case Scene::loadColumns:
        shell.picker->scriptFile(u"sales.csv"_s, "region,revenue,sold on\nNorth,12.5,2024-01-02\n");
        openAdd(root, shot.wide, u"Load columns from file"_s);
        test::pressKey(root.navigator()->topContent(), u"run_local"_s);
        ASSERT_TRUE(test::waitUntil([&] {
            return test::find(root.navigator()->topContent(), u"load_columns_sheet"_s) != nullptr;
        }));
        break;
    case Scene::manyPipelines: {
        // This widget belongs to the wide layout, so rows with this scene have to set wide. The
        // index passed to select counts from 0.
        auto *wide = test::find<PipelineListWide>(&root, u"pipeline_list_wide"_s);
        ASSERT_TRUE(wide);
        wide->select(1);
        break;
    }
    }
    test::settle();
}

// The editor in the list (wide: the pane beside the tiles; narrow: opened from the actions).
TEST_P(PipelineEditorShots, Screens)
{
    const EditorShot &shot = GetParam();
    test::Shell shell;
    // Must be set before the root is shown, so that the window starts in the wanted theme.
    shell.prefs->setString(u"themeMode"_s, QString::fromUtf8(shot.themeMode));
    PipelineDetail detail = test::runnablePipeline(u"Weekly sales"_s, { u"v1"_s });
    detail.description = u"One sheet per region, sorted by revenue."_s;
    if (shot.withColumns) {
        detail.input.columns.push_back(
            std::make_shared<TableColumn>(u"revenue"_s, ColumnType::number));
        detail.input.columns.push_back(
            std::make_shared<TableColumn>(u"sold on"_s, ColumnType::date));
        detail.input.variables[0]->options = QStringList { u"North"_s, u"South"_s };
    } else {
        detail.input.columns.clear();
        detail.input.variables.clear();
    }
    if (shot.scene == Scene::manyPipelines)
        seedOthers(shell);
    test::seedPipeline(shell, detail);
    auto root = shell.showRoot(shot.wide ? QSize(1300, 800) : QSize(420, 800));
    // The list loads asynchronously; its entries can be used once loading is over.
    ASSERT_TRUE(test::waitUntil([&] { return !test::listOf(*root)->isLoading(); }));
    test::settle();
    // In the wide layout the editor already sits beside the list, so just the narrow one has to be
    // led there.
    if (!shot.wide) {
        test::openPipelineActions(*root, detail.id);
        test::pressKey(root.get(), u"edit_button"_s);
    }
    const QString open = QString::fromUtf8(shot.open);
    if (!open.isEmpty())
        test::pressKey(root->navigator()->topContent(), open);
    setScene(shell, *root, shot, detail);
    const QString path = test::saveScreenshot(root.get(), QString::fromUtf8(shot.name));
    // QFileInfo reports size 0 for a file that does not exist, so this also catches a screenshot
    // that was not written.
    EXPECT_GT(QFileInfo(path).size(), 1000);
}

// Rows with four values press no key and use the plain editor scene. The last row still stores one
// pipeline; what it empties is that pipeline's columns and variables.
INSTANTIATE_TEST_SUITE_P(Editor, PipelineEditorShots,
    testing::Values(EditorShot { "editor_input_wide_light", "light", true, true },
        EditorShot { "editor_input_wide_dark", "dark", true, true },
        EditorShot { "editor_input_narrow_light", "light", false, true },
        EditorShot { "editor_input_narrow_dark", "dark", false, true },
        EditorShot { "editor_input_empty_narrow", "light", false, false },
        EditorShot { "editor_input_empty_wide", "dark", true, false },
        EditorShot { "editor_help_wide", "light", true, true, "keep_unmapped_help" },
        EditorShot { "editor_help_narrow_dark", "dark", false, true, "keep_unmapped_help" },
        EditorShot { "editor_add_column_wide", "light", true, true, "Add column" },
        EditorShot { "editor_add_column_narrow_dark", "dark", false, true,
            "Add column/Add variable/Load columns from file" },
        EditorShot { "editor_column_date_wide_light", "light", true, true, "", Scene::columnDate },
        EditorShot { "editor_column_date_narrow_dark", "dark", false, true, "", Scene::columnDate },
        EditorShot { "editor_column_error_wide_dark", "dark", true, true, "", Scene::columnError },
        EditorShot {
            "editor_column_error_narrow_light", "light", false, true, "", Scene::columnError },
        EditorShot {
            "editor_variable_options_wide_dark", "dark", true, true, "", Scene::variableOptions },
        EditorShot { "editor_variable_options_narrow_light", "light", false, true, "",
            Scene::variableOptions },
        EditorShot {
            "editor_load_columns_wide_light", "light", true, true, "", Scene::loadColumns },
        EditorShot {
            "editor_load_columns_narrow_dark", "dark", false, true, "", Scene::loadColumns },
        EditorShot { "wide_list_pipelines_dark", "dark", true, true, "", Scene::manyPipelines },
        EditorShot { "wide_list_pipelines_light", "light", true, true, "", Scene::manyPipelines },
        EditorShot { "wide_list_empty_light", "light", true, false }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
