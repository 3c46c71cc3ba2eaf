/*
 * Puts the Stages tab and the pages opened from it into set states and saves a picture of each, in
 * a wide or narrow window and a light or dark theme. Each case seeds one sample pipeline, shows
 * the root window, reaches the editor by the route its width calls for, and then plays a scene.
 * The picture is taken while the sheet, dialog or drag is still open. Only the size of the saved
 * file is checked, so a change in looks has to be judged by eye.
 */
#include "pipeline/stages/filter_config.h"
#include "pipeline/stages/group_config.h"
#include "pipeline/stages/sort_config.h"
#include "ui/editor/pipeline_edit.h"
#include "ui/editor/pipeline_stages.h"
#include "ui/editor/stage_trial.h"
#include "ui/kit/reorderable_list.h"
#include "ui/run/run_flow_support.h"
#include "ui/shell/shell_fixture.h"
#include "ui/ui_test_support.h"

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <gtest/gtest.h>
#include <ostream>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

// What is on screen when the picture is taken. `saveAsOn` and `placeholder` open the same stage
// for editing and differ only in the tab shown.
enum class StagesScene {
    tab,
    newStage,
    saveAsOn,
    placeholder,
    typeSheet,
    operations,
    dragged,
    banner,
    result
};

// The name serves both as the test's name and for the screenshot, so it must be unique and hold
// just letters, digits and underscores.
struct StagesShot {
    const char *name;
    const char *themeMode;
    bool wide;
    StagesScene scene;
};

void PrintTo(const StagesShot &c, std::ostream *os)
{
    *os << c.name;
}

// Three stages chosen to show different cards: an ordinary filter, a group saved to a side table,
// and a sort that is invalid. The scenes reach them by index, so their order matters.
PipelineDetail shotPipeline()
{
    PipelineDetail detail = test::runnablePipeline(u"Weekly sales"_s, { u"v1"_s });
    detail.description = u"One sheet per region, sorted by revenue."_s;
    auto revenue = std::make_shared<TableColumn>(u"revenue"_s, ColumnType::number, u"rev"_s);
    auto region = std::make_shared<TableColumn>(u"region"_s, ColumnType::text, u"reg"_s);
    detail.input.columns = { revenue, region };

    PipelineStage big;
    big.name = u"Big orders"_s;
    big.description = u"Orders above the weekly threshold"_s;
    big.type = StageType::filter;
    big.config = std::make_shared<FilterConfig>();
    PipelineStage byRegion;
    byRegion.name = u"Totals by region"_s;
    byRegion.description = u"Saved to the side table \"totals\""_s;
    byRegion.type = StageType::group;
    // Columns are referred to by id, the third argument of TableColumn: "reg", not the name
    // "region".
    byRegion.config = std::make_shared<GroupConfig>(QStringList { u"reg"_s });
    byRegion.saveAs = u"totals"_s;
    // Together with `saveAs` this keeps the totals out of the main table, so the stage below still
    // gets the columns that came in.
    byRegion.applyMain = false;
    PipelineStage broken;
    broken.name = u"By customer"_s;
    broken.type = StageType::sort;
    auto sort = std::make_shared<SortConfig>();
    sort->conditions.push_back(SortBy { u"customer"_s, true }); // no such column: invalid
    broken.config = sort;
    detail.stages = { big, byRegion, broken };
    return detail;
}

void pressIn(QWidget *root, const QString &key)
{
    test::pressKey(root, key);
}

// Presses on the card and moves down by `distance`, leaving the button held so that the lifted
// card can be photographed; endDrag must follow. The six moves multiply before dividing, so the
// last is exact: a distance of 70 gives 11, 23, 35, 46, 58 and 70.
void startDrag(QWidget *card, int distance)
{
    QWidget *window = card->window();
    const QPoint from = card->mapTo(window, QPoint(card->width() / 3, card->height() / 2));
    const auto send = [window, card](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        // Chosen anew for each event, since a widget may grab the mouse in mid-drag and sendEvent
        // does no such routing. The position is then converted to the target's own coordinates.
        QWidget *target = QWidget::mouseGrabber() ? QWidget::mouseGrabber() : card;
        QMouseEvent event(type, target->mapFromGlobal(window->mapToGlobal(at)),
            window->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 6; ++i)
        send(QEvent::MouseMove, from + QPoint(0, distance * i / 6), Qt::LeftButton);
    // The lift animation runs to its end.
    test::waitUntil([] { return false; }, ReorderableList::liftMilliseconds + 50);
}

// Does nothing when no widget holds the mouse, so it can follow any scene. Without it a held grab,
// which is shared by the whole application, would reach into the next test.
void endDrag()
{
    if (QWidget *grabber = QWidget::mouseGrabber()) {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(0, 0),
            grabber->mapToGlobal(QPointF(0, 0)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grabber, &release);
        settle();
    }
}

// The values stand in the order of the headers passed to showTestResult: region, then total.
std::vector<TableRow> resultRows()
{
    std::vector<TableRow> rows;
    const std::pair<const char16_t *, double> totals[]
        = { { u"North", 18250.5 }, { u"South", 9420 }, { u"East", 12875.25 }, { u"West", 3310 } };
    for (const auto &[region, total] : totals)
        rows.push_back(TableRow({ Value(QString::fromUtf16(region)), Value(total) }));
    return rows;
}

class StagesShots : public testing::TestWithParam<StagesShot> {};

TEST_P(StagesShots, Screens)
{
    test::Shell shell;
    // Set before the root window is made, so that the window is built with the theme already
    // chosen.
    shell.prefs->setString(u"themeMode"_s, QString::fromUtf8(GetParam().themeMode));
    const PipelineDetail detail = shotPipeline();
    test::seedPipeline(shell, detail);
    const bool wide = GetParam().wide;
    auto root = shell.showRoot(wide ? QSize(1300, 820) : QSize(420, 820));
    ASSERT_TRUE(test::waitUntil([&] { return !test::listOf(*root)->isLoading(); }));
    settle();
    // The wide window shows the editor without further steps; in the narrow one it is opened from
    // the pipeline's actions.
    if (!wide) {
        test::openPipelineActions(*root, detail.id);
        test::pressKey(root.get(), u"edit_button"_s);
    }
    auto *edit = find<PipelineEdit>(root.get(), u"pipeline_edit"_s);
    ASSERT_TRUE(edit);
    find<QTabBar>(edit, u"tab_bar"_s)->setCurrentIndex(1);
    settle();
    auto *tab = find<PipelineStages>(edit, u"stages_tab"_s);
    ASSERT_TRUE(tab);
    // Taken before the scene opens anything, so it is the content that holds the editor's "Add
    // stage" control.
    QWidget *top = root->navigator()->topContent();
    const auto addStage = [&] {
        if (wide)
            pressIn(top, u"Add stage"_s);
        else
            pressIn(top, u"Add stage"_s);
    };
    switch (GetParam().scene) {
    case StagesScene::tab:
        break;
    case StagesScene::newStage:
        addStage();
        break;
    case StagesScene::saveAsOn:
    case StagesScene::placeholder:
        // Wide cards carry their own edit button; narrow ones offer editing in the sheet that a
        // tap opens. Card 1 is the group stage, the one with a side table.
        if (wide) {
            find<QPushButton>(find(tab, u"stage_card_1"_s), u"edit_stage"_s)->click();
            settle();
        } else {
            test::tap(find(tab, u"stage_card_1"_s));
            pressIn(root.get(), u"stage_op_edit"_s);
        }
        // An existing stage opens on tab 1, which is what `placeholder` shows; this scene turns
        // back to tab 0.
        if (GetParam().scene == StagesScene::saveAsOn) {
            find<QTabBar>(root->navigator()->topContent(), u"tab_bar"_s)->setCurrentIndex(0);
            settle();
        }
        break;
    case StagesScene::typeSheet:
        addStage();
        pressIn(root.get(), u"select_stage_type"_s);
        break;
    case StagesScene::operations:
        test::tap(find(tab, u"stage_card_1"_s));
        break;
    case StagesScene::dragged:
        startDrag(find(tab, u"stage_card_0"_s), 70);
        break;
    case StagesScene::banner:
        edit->setStageTrial(StageTrial { .fileName = u"weekly orders.csv"_s });
        // A condition that is never true makes the wait last its full 260 ms.
        test::waitUntil([] { return false; }, 260); // the banner's slide-in
        break;
    case StagesScene::result:
        // The task is started and left unfinished, as the dialog has to stay open for the picture.
        test::watch(showTestResult(edit, std::make_shared<std::vector<TableRow>>(resultRows()),
            { u"region"_s, u"total"_s }, wide));
        settle();
        break;
    }
    settle();
    const QString path = test::saveScreenshot(root.get(), QString::fromUtf8(GetParam().name));
    // A missing file has size 0 and fails too. The check is not fatal, so the drag below is ended
    // either way.
    EXPECT_GT(QFileInfo(path).size(), 1000);
    endDrag();
}

// The plain tab is taken in all four mixes of width and theme, the other scenes in two each.
// `operations` appears only as narrow, because only narrow cards open that sheet.
INSTANTIATE_TEST_SUITE_P(Stages, StagesShots,
    testing::Values(StagesShot { "stages_tab_wide_light", "light", true, StagesScene::tab },
        StagesShot { "stages_tab_wide_dark", "dark", true, StagesScene::tab },
        StagesShot { "stages_tab_narrow_light", "light", false, StagesScene::tab },
        StagesShot { "stages_tab_narrow_dark", "dark", false, StagesScene::tab },
        StagesShot { "stage_settings_new_wide_light", "light", true, StagesScene::newStage },
        StagesShot { "stage_settings_new_narrow_dark", "dark", false, StagesScene::newStage },
        StagesShot { "stage_settings_save_as_wide_dark", "dark", true, StagesScene::saveAsOn },
        StagesShot { "stage_settings_save_as_narrow_light", "light", false, StagesScene::saveAsOn },
        StagesShot { "stage_settings_kind_wide_light", "light", true, StagesScene::placeholder },
        StagesShot { "stage_settings_kind_narrow_dark", "dark", false, StagesScene::placeholder },
        StagesShot { "stage_type_sheet_wide_dark", "dark", true, StagesScene::typeSheet },
        StagesShot { "stage_type_sheet_narrow_light", "light", false, StagesScene::typeSheet },
        StagesShot { "stage_operations_narrow_light", "light", false, StagesScene::operations },
        StagesShot { "stage_operations_narrow_dark", "dark", false, StagesScene::operations },
        StagesShot { "stage_dragged_wide_light", "light", true, StagesScene::dragged },
        StagesShot { "stage_dragged_narrow_dark", "dark", false, StagesScene::dragged },
        StagesShot { "stages_banner_wide_light", "light", true, StagesScene::banner },
        StagesShot { "stages_banner_narrow_dark", "dark", false, StagesScene::banner },
        StagesShot { "stage_test_result_wide_dark", "dark", true, StagesScene::result },
        StagesShot { "stage_test_result_narrow_light", "light", false, StagesScene::result }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
