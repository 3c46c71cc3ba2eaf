// A sample opened from the sample list: its shared page is a dialog in the wide layout and
// a full page with a way back in the narrow one.
#include "ui/kit/navigator.h"
#include "ui/shell/demo_list.h"
#include "ui/shell/pipeline_share.h"
#include "ui/shell/share_fixture.h"
#include "ui/ui_test_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <ostream>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::DemoWorld;
using test::find;
using test::settle;

struct SampleShareLayoutLayoutCase {
    const char *name;
    QSize window;
    RouteKind kind;
    bool back; // a back button in the page's app bar
};

void PrintTo(const SampleShareLayoutLayoutCase &c, std::ostream *os)
{
    *os << c.name;
}

class SampleShareLayout : public testing::TestWithParam<SampleShareLayoutLayoutCase> {};

TEST_P(SampleShareLayout, OpensInTheLayoutsRouteAndClosesBackToTheList)
{
    const SampleShareLayoutLayoutCase &c = GetParam();
    DemoWorld world(false, c.window);
    ASSERT_TRUE(world.list());
    const int listDepth = world.navigator()->depth();
    ASSERT_TRUE(world.openSample(0));
    PipelineShare *page = world.sharePage();
    Navigator *navigator = world.navigator();
    ASSERT_EQ(navigator->depth(), listDepth + 1);
    EXPECT_EQ(navigator->kindAt(navigator->depth() - 1), c.kind);
    EXPECT_EQ(navigator->nameAt(navigator->depth() - 1), u"/share"_s);
    EXPECT_EQ(find<QLabel>(page, u"share_name"_s)->text(), u"[ETL] Spotify Tracks Demo 1"_s);
    EXPECT_EQ(find(page, u"back_button"_s) != nullptr, c.back);
    if (c.kind == RouteKind::dialog) {
        // The dialog leaves the list visible around it and has room for the centred card.
        EXPECT_LT(page->width(), navigator->width());
        EXPECT_TRUE(page->isWideLayout());
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(page, &escape);
    } else {
        EXPECT_EQ(page->size(), navigator->size());
        test::tap(find<QPushButton>(page, u"back_button"_s));
    }
    settle();
    EXPECT_EQ(navigator->depth(), listDepth);
    EXPECT_TRUE(world.list());
}

INSTANTIATE_TEST_SUITE_P(DemoList, SampleShareLayout,
    testing::Values(SampleShareLayoutLayoutCase { "wide", { 1200, 760 }, RouteKind::dialog, false },
        SampleShareLayoutLayoutCase { "narrow", { 420, 800 }, RouteKind::page, true }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
