/*
 * Renders the pipeline list page once per parameter and saves a picture of it. The theme
 * preference and the stored pipelines are in place before the root is shown, so the first listing
 * already has them. The focused cases then give one tile the keyboard before the picture is taken.
 * The picture is checked only for a file size above 1000 bytes, so a change in looks does not fail
 * the test.
 */
#include "pipeline/model/random_id.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"
#include "ui/shell/shell_fixture.h"
#include "ui/ui_test_support.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <ostream>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;

struct ListShot {
    const char *name;
    const char *themeMode;
    bool withPipelines;
    // The first pipeline's tile has the keyboard, to show its ring.
    bool focused = false;
    QSize size = { 420, 800 };
};

void PrintTo(const ListShot &c, std::ostream *os)
{
    *os << c.name;
}

class PipelineListShots : public testing::TestWithParam<ListShot> {};

TEST_P(PipelineListShots, EmptyAndWithPipelines)
{
    test::Shell shell;
    shell.prefs->setString(u"themeMode"_s, QString::fromUtf8(GetParam().themeMode));
    if (GetParam().withPipelines) {
        RecordingPageContext context;
        // The descriptions cover one short line, a text long enough to need wrapping or cutting,
        // and none at all.
        const std::vector<std::pair<QString, QString>> pipelines = {
            { u"Weekly sales"_s, u"One sheet per region, sorted by revenue."_s },
            { u"Contacts clean-up"_s,
                u"Removes duplicate contacts, trims every name and keeps only the addresses "
                "that look like e-mail addresses, so the export can go straight into the "
                "newsletter tool without another look at it, which used to take an afternoon "
                "every month."_s },
            { u"Broken output"_s, {} },
        };
        for (const auto &[name, description] : pipelines) {
            PipelineDetail detail;
            detail.id = randomId();
            detail.name = name;
            detail.description = description;
            if (name == u"Broken output"_s) {
                // No input column has the id "missing", so this pipeline is listed as an invalid
                // one.
                ExportConfig output(mainTableName, u"csv"_s);
                output.configs.push_back({ u"missing"_s });
                detail.exports.push_back(output);
            }
            runTask(shell.servicePack->pipelineService().create(context, detail));
        }
    }
    auto root = shell.showRoot(GetParam().size);
    if (GetParam().focused) {
        QWidget *tile = nullptr;
        // The search covers the whole widget tree, so hidden widgets and those outside the tab
        // order are skipped. The class names are matched as strings with their namespace; after a
        // rename nothing matches and the assertion on tile fails.
        for (QWidget *widget : root->findChildren<QWidget *>()) {
            if (widget->isVisible() && (widget->focusPolicy() & Qt::TabFocus)
                && (widget->inherits("plenwick::PipelineTile")
                    || widget->inherits("plenwick::WidePipelineTile"))) {
                tile = widget;
                break;
            }
        }
        ASSERT_TRUE(tile);
        // A widget reports hasFocus only inside the active window, so the window is activated
        // first.
        root->activateWindow();
        tile->setFocus(Qt::TabFocusReason);
        test::settle();
        ASSERT_TRUE(tile->hasFocus());
    }
    // The case name also names the screenshot, so it has to be unique in the table below.
    const QString path = test::saveScreenshot(root.get(), QString::fromUtf8(GetParam().name));
    EXPECT_GT(QFileInfo(path).size(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Screenshots, PipelineListShots,
    testing::Values(ListShot { "list_empty_light", "light", false },
        ListShot { "list_empty_dark", "dark", false },
        ListShot { "list_pipelines_light", "light", true },
        ListShot { "list_pipelines_dark", "dark", true },
        ListShot { "list_focused_tile_light", "light", true, true },
        ListShot { "list_focused_tile_dark", "dark", true, true },
        ListShot { "list_focused_tile_wide_light", "light", true, true, { 1300, 800 } },
        ListShot { "list_focused_tile_wide_dark", "dark", true, true, { 1300, 800 } }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
