/*
 * Checks that a picture which gets no answer gives way to its address once the grid's time limit
 * runs out, and that setting the limit to zero brings back the default minute. The fixture changes
 * two shared settings, the image host address and the limit, and restores both after the test. The
 * test follows one picture from loading to failed while its sheet stays open.
 */
#include "pipeline/services/image_host.h"
#include "support/loopback_http_server.h"
#include "ui/kit/picture_view.h"
#include "ui/run/result_table.h"
#include "ui/run/run_flow_support.h"
#include "ui/ui_test_support.h"

#include <QLabel>
#include <QTableView>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// A picture host that takes every request and never answers, under a short picture limit.
class SilentPictureHost : public testing::Test {
protected:
    void SetUp() override
    {
        m_previousHost = imageHostBaseAddress();
        setImageHostBaseAddress(server.baseAddress());
        setGridPictureTimeout(300ms);
        LoopbackHttpServer::Reply silent { 200, {}, "never sent" };
        // Far longer than the 300 ms limit, so the failure seen by the test comes from the limit
        // and not from a reply.
        silent.delay = 10min;
        server.setReply("/u/0.jpg", silent);
    }

    void TearDown() override
    {
        setGridPictureTimeout(0ms);
        setImageHostBaseAddress(m_previousHost);
    }

    LoopbackHttpServer server;

private:
    QString m_previousHost;
};

TEST_F(SilentPictureHost, TheCellShowsTheAddressAfterTheLimit)
{
    test::Shell shell;
    std::unique_ptr<Plenwick> root = shell.showRoot({ 412, 900 });
    const QString address = server.address(u"/u/0.jpg"_s);
    std::vector<TableRow> rows;
    rows.push_back(TableRow(ValueList { Value(u"row"_s), Value(address) }));
    // The lambda captures nothing: parameters are moved into the coroutine frame and last across
    // the suspension, while captures would go with the lambda object.
    auto showing = [](QWidget *context, std::vector<TableRow> rows) -> QCoro::Task<void> {
        TableGrid grid(std::move(rows), { u"name"_s, u"picture"_s }, false);
        co_await grid.show(context);
    };
    const auto outcome = test::watch(showing(test::listOf(*root), std::move(rows)));
    test::settle();
    auto *grid = test::find<QTableView>(root.get(), u"table_grid"_s);
    ASSERT_TRUE(grid);
    // Once the request has reached the server, the picture is in flight and loading() can be
    // checked.
    ASSERT_TRUE(test::waitUntil([&] { return server.requests().size() == 1; }));
    auto *view = grid->findChild<PictureView *>();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->loading());
    ASSERT_TRUE(test::waitUntil([&] { return !view->loading(); }));
    EXPECT_TRUE(view->imageFailed());
    EXPECT_EQ(view->failureReason(), u"no picture after 0.3 seconds"_s);
    auto *shown = test::find<QLabel>(view, u"picture_failed"_s);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text(), address);
    EXPECT_FALSE(outcome->done); // the sheet stays open
}

TEST(ResultTablePictureLimit, IsAMinuteUnlessShortened)
{
    EXPECT_EQ(gridPictureTimeout(), 60s);
    setGridPictureTimeout(5s);
    EXPECT_EQ(gridPictureTimeout(), 5s);
    setGridPictureTimeout(0ms);
    EXPECT_EQ(gridPictureTimeout(), 60s);
}

} // namespace
} // namespace plenwick
