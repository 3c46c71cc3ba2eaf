/*
 * Cancels a run while its single stage waits on a web hook that the local server holds back, and
 * checks that the run ends promptly and leaves nothing behind. The stage is built by hand on a
 * DialogRun without gates, and the context caught through onContext outlives the dialog, so the
 * rows can be read after the widget is gone. Cancel has to come after the server has seen the
 * first request, or nothing would be in flight to abort.
 */
#include "pipeline/stages/add_column_config.h"
#include "support/loopback_http_server.h"
#include "ui/kit/navigator.h"
#include "ui/run/run_dialog.h"
#include "ui/run/run_dialog_fixture.h"
#include "ui/run/run_flow_support.h"
#include "ui/ui_test_support.h"

#include <QFileInfo>
#include <QPushButton>
#include <chrono>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::csvOfTrack;
using test::DialogRun;
using test::settle;

TEST(RunDialogCancel, AbortsAWebHookRequestThatIsNeverAnswered)
{
    LoopbackHttpServer server;
    server.setReply("/never", { 200, {}, "never", 1h });
    DialogRun run(0);
    TableColumn hooked(u"Hooked"_s, ColumnType::text, u"hooked"_s);
    WebhookConfig hook = WebhookConfig::defaultNew();
    hook.url = server.address(u"/never"_s);
    hook.timeout = 10'000;
    hook.sleep = 2000;
    hooked.webhook = hook;
    PipelineStage stage;
    stage.name = u"Ask"_s;
    stage.type = StageType::addColumn;
    stage.config = std::make_shared<AddColumnConfig>(hooked);
    run.detail.stages.push_back(stage);
    run.detail.exports = { csvOfTrack(u"tracks"_s) };
    std::vector<TableRow> rows;
    // With three rows, a run that carried on after Cancel would ask again and push the request
    // count past one.
    for (int i = 0; i < 3; ++i)
        rows.push_back(TableRow({ Value(u"track %1"_s.arg(i)) }));
    std::shared_ptr<RuntimeContext> context;
    run.outcome = test::watch(openRunDialog(test::listOf(*run.root), run.detail, run.config,
        std::move(rows), *run.shell.servicePack, false,
        { .onContext
            = [&context](std::shared_ptr<RuntimeContext> ctx) { context = std::move(ctx); } }));
    settle();
    // The dialog is a QPointer, so it turns null once the widget is destroyed, which is how the
    // close is seen below.
    run.dialog = qobject_cast<RunWidget *>(run.root->navigator()->topContent());
    ASSERT_TRUE(run.dialog && context);
    run.button(u"run_start"_s)->click();
    ASSERT_TRUE(test::waitUntil([&] { return server.requests().size() == 1; }));

    const auto cancelled = std::chrono::steady_clock::now();
    run.button(u"run_cancel"_s)->click();
    settle();
    EXPECT_FALSE(run.dialog);
    EXPECT_EQ(run.outcome->value.value<RunDialogEnd>(), RunDialogEnd::cancelled);
    // The run ends with the column taken out, as a cancel between rows leaves it, without
    // waiting for the time-out or the sleep.
    ASSERT_TRUE(test::waitUntil([&] { return !context->columnMap.contains(u"hooked"_s); }));
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, 5s);
    settle();
    EXPECT_EQ(server.requests().size(), 1u);
    // Each row started with its track alone, so one value means no half-added cell is left.
    for (const TableRow &row : context->rows)
        ASSERT_EQ(row.values.size(), 1u);
    EXPECT_EQ(test::errorText(*run.root), QString());
    EXPECT_FALSE(QFileInfo::exists(run.bases.tempOutput()));
    EXPECT_EQ(run.shell.wakeLock->held, 0);
}

} // namespace
} // namespace plenwick
