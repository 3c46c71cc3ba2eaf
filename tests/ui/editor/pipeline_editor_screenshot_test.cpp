#include "ui/editor/pipeline_edit.h"
#include "ui/run/run_flow_support.h"
#include "ui/shell/shell_fixture.h"
#include "ui/ui_test_support.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <ostream>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;

struct EditorShot {
    const char *name;
    const char *themeMode;
    bool wide;
    bool withColumns;
    const char *open; // a key pressed before the shot, "" none
};

void PrintTo(const EditorShot &c, std::ostream *os)
{
    *os << c.name;
}

class PipelineEditorShots : public testing::TestWithParam<EditorShot> {};

// The editor in the list (wide: the pane beside the tiles; narrow: opened from the actions).
TEST_P(PipelineEditorShots, Screens)
{
    test::Shell shell;
    shell.prefs->setString(u"themeMode"_s, QString::fromUtf8(GetParam().themeMode));
    PipelineDetail detail = test::runnablePipeline(u"Weekly sales"_s, { u"v1"_s });
    detail.description = u"One sheet per region, sorted by revenue."_s;
    if (GetParam().withColumns) {
        detail.input.columns.push_back(
            std::make_shared<TableColumn>(u"revenue"_s, ColumnType::number));
        detail.input.columns.push_back(
            std::make_shared<TableColumn>(u"sold on"_s, ColumnType::date));
        detail.input.variables[0]->options = QStringList { u"North"_s, u"South"_s };
    } else {
        detail.input.columns.clear();
        detail.input.variables.clear();
    }
    test::seedPipeline(shell, detail);
    auto root = shell.showRoot(GetParam().wide ? QSize(1300, 800) : QSize(420, 800));
    ASSERT_TRUE(test::waitUntil([&] { return !test::listOf(*root)->isLoading(); }));
    test::settle();
    if (!GetParam().wide) {
        test::openPipelineActions(*root, detail.id);
        test::pressKey(root.get(), u"edit_button"_s);
    }
    const QString open = QString::fromUtf8(GetParam().open);
    if (!open.isEmpty())
        test::pressKey(root->navigator()->topContent(), open);
    if (open == u"error"_s)
        test::typeInto(root->navigator()->topContent(), u"edit_name_input"_s, u"revenue"_s);
    test::settle();
    const QString path = test::saveScreenshot(root.get(), QString::fromUtf8(GetParam().name));
    EXPECT_GT(QFileInfo(path).size(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Editor, PipelineEditorShots,
    testing::Values(EditorShot { "editor_input_wide_light", "light", true, true, "" },
        EditorShot { "editor_input_wide_dark", "dark", true, true, "" },
        EditorShot { "editor_input_narrow_light", "light", false, true, "" },
        EditorShot { "editor_input_narrow_dark", "dark", false, true, "" },
        EditorShot { "editor_input_empty_narrow", "light", false, false, "" },
        EditorShot { "editor_input_empty_wide", "dark", true, false, "" },
        EditorShot { "editor_help_wide", "light", true, true, "keep_unmapped_help" },
        EditorShot { "editor_help_narrow_dark", "dark", false, true, "keep_unmapped_help" },
        EditorShot { "editor_add_column_wide", "light", true, true, "Add column" },
        EditorShot { "editor_add_column_narrow_dark", "dark", false, true,
            "Add column/Add variable/Load columns from file" },
        EditorShot { "wide_list_empty_light", "light", true, false, "" }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
