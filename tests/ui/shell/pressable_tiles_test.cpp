// Every kind of pressable tile, card and list entry as the keyboard and a screen reader meet
// it: Tab reaches it, it speaks a pressable role and its title, it shows a ring while it has
// the focus, and Return, Enter and Space press it as a tap does.
#include "pipeline/model/pipeline_detail.h"
#include "ui/editor/date_format_input.h"
#include "ui/editor/stage_list_item.h"
#include "ui/kit/list_tile.h"
#include "ui/kit/pressable.h"
#include "ui/kit/theme.h"
#include "ui/shell/demo_list.h"
#include "ui/shell/pipeline_operator.h"
#include "ui/shell/pipeline_tile.h"
#include "ui/shell/shell_fixture.h"
#include "ui/shell/wide_pipeline_tile.h"
#include "ui/ui_test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace plenwick::pressable_tiles_test {

using namespace Qt::StringLiterals;

// One kind: `make` puts the tile into `host` and counts its presses; `name` is what it speaks.
struct PressableCase {
    // Doubles as the suffix of the generated test name, so it has to be unique and made of
    // letters, digits and underscores.
    const char *kind;
    // Left empty when the title isn't known beforehand. The speaking test then reads title() from
    // the tile, so `make` has to return a ListTile in that case.
    QString name;
    // An empty description skips the check of the spoken description.
    QString description;
    // Returns the widget that should take the focus, which may sit several levels below `host`.
    // `presses` is kept by the connections, so it must stay valid as long as the tile can be
    // pressed.
    std::function<QWidget *(QWidget *host, test::Shell &shell, int *presses)> make;
};

// GoogleTest prints a parameter through this operator, so a failure shows the kind.
std::ostream &operator<<(std::ostream &out, const PressableCase &one)
{
    return out << one.kind;
}

// The case table repeats this name and description as the expected speech, so change both
// together.
PipelineDetail listedPipeline()
{
    PipelineDetail detail;
    detail.id = u"p1"_s;
    detail.name = u"Orders"_s;
    detail.description = u"Monthly orders"_s;
    return detail;
}

QWidget *plainTile(QWidget *host, test::Shell &, int *presses)
{
    auto *tile = new ListTile(u"Plain entry"_s, u"Its subtitle"_s, nullptr, nullptr, host);
    QObject::connect(tile, &ListTile::clicked, host, [presses] { ++*presses; });
    return tile;
}

// PipelineTile is counted through the ListTile signal it inherits.
QWidget *narrowPipelineTile(QWidget *host, test::Shell &, int *presses)
{
    auto *tile = new PipelineTile(listedPipeline(), true, host);
    QObject::connect(tile, &ListTile::clicked, host, [presses] { ++*presses; });
    return tile;
}

// This kind gets its pipeline from sync() after construction, and reports a press as `tapped`.
QWidget *widePipelineTile(QWidget *host, test::Shell &, int *presses)
{
    auto *tile = new WidePipelineTile(host);
    tile->sync(listedPipeline(), { .valid = true });
    QObject::connect(tile, &WidePipelineTile::tapped, host, [presses] { ++*presses; });
    return tile;
}

QWidget *actionEntry(QWidget *host, test::Shell &shell, int *presses)
{
    // No page behind it: a press closes nothing and opens nothing, but still counts.
    auto actions
        = PipelineOperator::create({ .detail = std::make_shared<PipelineDetail>(listedPipeline()),
            .valid = true,
            .pack = shell.servicePack.get() });
    QWidget *sheet = actions->makeActionsSheet();
    // The sheet is made without a parent. From here `host` owns it, and the climb in SetUp ends at
    // it.
    sheet->setParent(host);
    auto *edit = test::find<ListTile>(sheet, u"edit_button"_s);
    QObject::connect(edit, &ListTile::clicked, host, [presses] { ++*presses; });
    return edit;
}

QWidget *sampleCard(QWidget *host, test::Shell &shell, int *presses)
{
    // The disconnect below removes only connections whose receiver is this list. The counting
    // connection uses `host` as its context, so it is a separate one.
    auto *list = new DemoList({ .wide = false, .pack = shell.servicePack.get() }, host);
    auto *tile = test::find<ListTile>(list, u"demo_tile"_s);
    // The count replaces the sample's page, which needs a window of its own.
    QObject::disconnect(tile, &ListTile::clicked, list, nullptr);
    QObject::connect(tile, &ListTile::clicked, host, [presses] { ++*presses; });
    return tile;
}

// A press arrives through a callback here, not a signal. Of the texts given to sync(), the first
// is expected as the spoken name and the third as the description.
QWidget *stageCard(QWidget *host, test::Shell &, int *presses)
{
    auto *card = new StageListItem(
        0, false, { .openOperations = [presses](QWidget *) { ++*presses; } }, host);
    card->sync(u"Add total"_s, u"Add column"_s, u"Sums the rows"_s, true);
    return card;
}

QWidget *formatSuggestion(QWidget *host, test::Shell &, int *presses)
{
    auto *row = new FormatSuggestion(u"Year"_s, u"2024"_s, host);
    QObject::connect(row, &FormatSuggestion::tapped, host, [presses] { ++*presses; });
    return row;
}

class PressableTiles : public testing::TestWithParam<PressableCase> {
protected:
    // Puts a line edit and the tile into one active window and leaves the focus on the line edit,
    // so that a test has to move to the tile by keyboard.
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(host.get());
        before = new QLineEdit(host.get());
        before->setObjectName(u"before"_s);
        before->setAccessibleName(u"Before"_s);
        column->addWidget(before);
        tile = GetParam().make(host.get(), shell, &presses);
        // A tile inside a sheet or a page: that whole widget goes in.
        QWidget *outer = tile;
        // For the actions sheet, `tile` is the edit button and the climb stops at the sheet around
        // it. The loop ends only at a child of `host`, so every `make` must place its tile
        // somewhere below `host`.
        while (outer->parentWidget() != host.get())
            outer = outer->parentWidget();
        column->addWidget(outer);
        host->resize(480, 700);
        host->show();
        host->activateWindow();
        // Key presses and focus depend on an active window. A fatal failure in SetUp keeps the
        // test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        before->setFocus();
        test::settle();
    }

    // Sends at most 30 Tabs, each to the widget that has the focus at that moment, and tells
    // whether the tile got it.
    bool tabToTile()
    {
        // This local `presses` counts Tabs and hides the member of the same name, so the tile's
        // press count stays untouched.
        for (int presses = 0; presses < 30; ++presses) {
            if (QApplication::focusWidget() == tile)
                return true;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            test::settle();
        }
        // The loop looks before each Tab, so the result of the last one is checked here.
        return QApplication::focusWidget() == tile;
    }

    // Declared before `host` and so destroyed after it, because some tiles are given a raw pointer
    // to its service pack.
    test::Shell shell;
    std::unique_ptr<QWidget> host;
    QLineEdit *before = nullptr;
    QWidget *tile = nullptr;
    int presses = 0;
};

TEST_P(PressableTiles, TabReachesItAndItSpeaksAPressableControlWithItsTitle)
{
    ASSERT_TRUE(tabToTile()) << "Tab never reaches the tile";
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(tile);
    ASSERT_TRUE(accessible);
    const QAccessible::Role role = accessible->role();
    // Any of these roles passes, so a kind may move from one to another without failing here.
    EXPECT_TRUE(role == QAccessible::Button || role == QAccessible::ListItem
        || role == QAccessible::MenuItem)
        << "role " << int(role);
    // A sample card speaks the sample's name, whichever comes first.
    const QString name
        = GetParam().name.isEmpty() ? qobject_cast<ListTile *>(tile)->title() : GetParam().name;
    // Without this, a sample card with an empty title and an empty spoken name would pass the
    // comparison below.
    EXPECT_FALSE(name.isEmpty());
    EXPECT_EQ(accessible->text(QAccessible::Name), name);
    if (!GetParam().description.isEmpty()) {
        EXPECT_EQ(accessible->text(QAccessible::Description), GetParam().description);
    }
    EXPECT_TRUE(accessible->state().focusable);
    EXPECT_TRUE(accessible->state().focused);
    QAccessibleActionInterface *actions = accessible->actionInterface();
    ASSERT_TRUE(actions);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    test::settle();
    EXPECT_EQ(presses, 1) << "the reader's press acts as a tap";
}

// Focus has to stay on the tile after each press, since the next key goes to whatever has the
// focus then.
TEST_P(PressableTiles, ReturnEnterAndSpacePressIt)
{
    ASSERT_TRUE(tabToTile());
    int expected = 0;
    for (Qt::Key key : { Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space }) {
        QTest::keyClick(QApplication::focusWidget(), key);
        test::settle();
        // The count must run 1, 2, 3. A key that pressed twice fails just as one that did nothing.
        EXPECT_EQ(presses, ++expected) << "key " << key;
    }
}

TEST_P(PressableTiles, ItShowsARingInThePrimaryColourWhileFocused)
{
    ASSERT_TRUE(tabToTile());
    // Taken before the focus moves away; the second picture shows the same tile without it.
    const QImage focused = tile->grab().toImage();
    before->setFocus();
    test::settle();
    const QImage unfocused = tile->grab().toImage();
    EXPECT_NE(focused, unfocused);
    // The left edge, half way down, is in the ring.
    const QColor primary = QColor::fromRgba(currentColorScheme().primary);
    bool ringFound = false;
    const int y = focused.height() / 2;
    // A grabbed image is measured in device pixels. At a ratio of 2 this scans x from 0 to 7,
    // which is 4 logical pixels.
    for (int x = 0; x < 4 * int(focused.devicePixelRatio()); ++x) {
        const QColor at = focused.pixelColor(x, y);
        // One close pixel is enough. Each channel may differ by up to 39, so a primary red of 100
        // accepts 61 to 139.
        ringFound = ringFound
            || (std::abs(at.red() - primary.red()) < 40
                && std::abs(at.green() - primary.green()) < 40
                && std::abs(at.blue() - primary.blue()) < 40);
    }
    EXPECT_TRUE(ringFound);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, PressableTiles,
    testing::Values(PressableCase { "ListTile", u"Plain entry"_s, u"Its subtitle"_s, plainTile },
        PressableCase {
            "NarrowPipelineTile", u"Orders"_s, u"Monthly orders"_s, narrowPipelineTile },
        PressableCase { "WidePipelineTile", u"Orders"_s, u"Monthly orders"_s, widePipelineTile },
        PressableCase { "ActionsSheetEntry", u"Edit"_s, {}, actionEntry },
        PressableCase { "SampleCard", {}, {}, sampleCard },
        PressableCase { "NarrowStageCard", u"Add total"_s, u"Sums the rows"_s, stageCard },
        PressableCase { "FormatSuggestion", u"Year"_s, {}, formatSuggestion }),
    [](const testing::TestParamInfo<PressableCase> &info) { return info.param.kind; });

// The tiles are plain siblings in a column, with no list widget around them, so the arrow keys
// have to work from the tiles themselves.
TEST(PressableList, TheArrowsWalkTheEntriesOfAListAndStopAtItsEnds)
{
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    std::vector<ListTile *> tiles;
    for (const QString &title : { u"First"_s, u"Second"_s, u"Third"_s }) {
        tiles.push_back(new ListTile(title, {}, nullptr, nullptr, &host));
        column->addWidget(tiles.back());
    }
    host.resize(300, 300);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    tiles[0]->setFocus();
    // Each pair is a key and the index focused after it, starting from 0. The third Down stays at
    // 2 and the last Up stays at 0, so the focus neither wraps nor leaves.
    for (auto [key, index] :
        std::vector<std::pair<Qt::Key, int>> { { Qt::Key_Down, 1 }, { Qt::Key_Down, 2 },
            { Qt::Key_Down, 2 }, { Qt::Key_Up, 1 }, { Qt::Key_Up, 0 }, { Qt::Key_Up, 0 } }) {
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(QApplication::focusWidget(), tiles[size_t(index)]) << "after key " << key;
    }
}

// Needs no window, because it reads the focus policy and return values and sends no keys.
TEST(PressableList, AnEntryThatIsNoControlTakesNoFocus)
{
    ListTile tile(u"Only a text"_s);
    makeUnpressable(&tile);
    EXPECT_EQ(tile.focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(isPressable(&tile));
    EXPECT_FALSE(pressPressable(&tile));
}

} // namespace plenwick::pressable_tiles_test
