/*
 * Checks the run dialog from opening to closing: its rows, buttons, token counts and scrolling,
 * and what a failure or a cancel leaves behind. Gates hold each stage until the test opens them,
 * so states between stages can be read without a race. Rows expose their state as widget
 * properties, which the checks read next to the visible text. The last test uses a real stage with
 * a local web hook, because cancelling inside a row loop needs rows that take time.
 */
#include "pipeline/model/export_config.h"
#include "pipeline/output/file_saver.h"
#include "pipeline/output/output_folder_fixture.h"
#include "pipeline/stages/add_column_config.h"
#include "support/loopback_http_server.h"
#include "ui/kit/linear_progress.h"
#include "ui/kit/navigator.h"
#include "ui/run/run_dialog.h"
#include "ui/run/run_dialog_fixture.h"
#include "ui/run/run_flow_support.h"
#include "ui/ui_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::csvOfTrack;
using test::DialogRun;
using test::find;
using test::settle;

struct RunDialogRowsCase {
    const char *name;
    int stages;
    // The index of the last stage to run; without it all the stages run.
    std::optional<int> stopAt;
    QStringList titles; // the stage rows, then "Prepare output"
};

void PrintTo(const RunDialogRowsCase &c, std::ostream *out)
{
    *out << c.name;
}

class RunDialogRows : public testing::TestWithParam<RunDialogRowsCase> {};

TEST_P(RunDialogRows, ListTheShownStagesThenPrepareOutputAllWaiting)
{
    DialogRun run(GetParam().stages);
    run.open(GetParam().stopAt);
    const QStringList &titles = GetParam().titles;
    // The last title belongs to the output row: stopAt 1 gives three titles and so two stage rows.
    const int shown = int(titles.size()) - 1;
    EXPECT_EQ(run.dialog->shownStageCount(), shown);
    for (int i = 0; i < shown; ++i) {
        ASSERT_TRUE(run.row(i)) << i;
        EXPECT_EQ(run.title(i), titles[i]);
        EXPECT_EQ(run.state(i), u"waiting"_s);
    }
    // A stage past stopAt gets no row at all, not even a waiting one.
    EXPECT_FALSE(run.row(shown));
    QWidget *prepare = find(run.dialog, u"run_prepare_output"_s);
    ASSERT_TRUE(prepare);
    EXPECT_EQ(find<QLabel>(prepare, u"run_stage_title"_s)->text(), titles.back());
    EXPECT_EQ(prepare->property("state").toString(), u"waiting"_s);
    EXPECT_FALSE(find(prepare, u"run_stage_progress"_s));

    // With stopAt only the shown stages run.
    run.runToEnd();
    // Each stage logs a start and an end, so three stages give 6 entries and stopAt 1 gives 4.
    EXPECT_EQ(run.log->count(), 2 * shown);
    // The pointer was taken before the run, so the row has to change in place and not be rebuilt.
    EXPECT_EQ(prepare->property("state").toString(), u"done"_s);
}

INSTANTIATE_TEST_SUITE_P(RunDialog, RunDialogRows,
    testing::Values(
        RunDialogRowsCase { "threeStages", 3, std::nullopt,
            { u"1   Stage A"_s, u"2   Stage B"_s, u"3   Stage C"_s, u"4   Prepare output"_s } },
        RunDialogRowsCase {
            "stopAtOne", 3, 1, { u"1   Stage A"_s, u"2   Stage B"_s, u"3   Prepare output"_s } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RunDialog, AfterTheFirstOfThreeStagesRowsAreDoneRunningAndWaitingWithOneTrack)
{
    DialogRun run(3);
    run.open();
    run.press(u"run_start"_s);
    EXPECT_EQ(run.state(0), u"running"_s);
    run.openGate(0);
    EXPECT_EQ(run.dialog->currentStage(), 1);
    EXPECT_EQ(run.state(0), u"done"_s);
    EXPECT_EQ(run.state(1), u"running"_s);
    EXPECT_EQ(run.state(2), u"waiting"_s);
    for (int i = 0; i < 3; ++i) {
        auto *bar = find<LinearProgress>(run.row(i), u"run_stage_progress"_s);
        // Row 0 is done, row 1 running and row 2 waiting. The track belongs to the running row
        // alone; the waiting row keeps a fill colour but no track.
        EXPECT_EQ(bar->property("trackShown").toBool(), i == 1) << i;
        EXPECT_EQ(bar->trackColour().alpha() != 0, i == 1) << i;
        // A finished row shows no bar at all.
        EXPECT_EQ(bar->fillColour().alpha() == 0, i == 0) << i;
    }
}

TEST(RunDialog, AnAiStageShowsItsTokensFromTheStartAndCountsUp)
{
    DialogRun run(2, { 1 });
    run.open();
    EXPECT_FALSE(find(run.row(0), u"run_stage_tokens"_s));
    auto *tokens = find<QLabel>(run.row(1), u"run_stage_tokens"_s);
    ASSERT_TRUE(tokens);
    EXPECT_EQ(tokens->text(), u"- Tokens Used: 0"_s);
    run.press(u"run_start"_s);
    run.openGate(0);
    run.gates[1]->report(0.25, 7);
    settle();
    EXPECT_EQ(tokens->text(), u"- Tokens Used: 7"_s);
    // Tokens add up while progress is replaced: 7 and then 5 make 12, but 0.25 and then 0.5 leave
    // the bar at 0.5.
    run.gates[1]->report(0.5, 5);
    settle();
    EXPECT_EQ(tokens->text(), u"- Tokens Used: 12"_s);
    EXPECT_EQ(run.row(1)->property("tokens").toLongLong(), 12);
    EXPECT_DOUBLE_EQ(find<LinearProgress>(run.row(1), u"run_stage_progress"_s)->value(), 0.5);
}

TEST(RunDialog, ActionsFollowTheRunState)
{
    DialogRun run(1);
    run.detail.exports.push_back(csvOfTrack(u"out"_s));
    run.open();
    EXPECT_TRUE(run.shows(u"run_cancel"_s));
    EXPECT_TRUE(run.shows(u"run_start"_s));
    EXPECT_TRUE(run.button(u"run_start"_s)->isEnabled());
    EXPECT_FALSE(run.shows(u"run_next"_s));
    run.press(u"run_start"_s);
    EXPECT_EQ(run.dialog->runState(), RunState::Phase::running);
    EXPECT_TRUE(run.shows(u"run_cancel"_s));
    // Start stays in its place but disabled during the run; it goes away when the run is finished.
    EXPECT_FALSE(run.button(u"run_start"_s)->isEnabled());
    run.openGate(0);
    EXPECT_EQ(run.dialog->runState(), RunState::Phase::finished);
    EXPECT_TRUE(run.shows(u"run_next"_s));
    EXPECT_FALSE(run.shows(u"run_cancel"_s));
    EXPECT_FALSE(run.shows(u"run_start"_s));
    run.press(u"run_next"_s);
    EXPECT_EQ(run.dialog->runState(), RunState::Phase::outputsListed);
    EXPECT_TRUE(run.shows(u"run_save_all"_s));
    EXPECT_TRUE(run.shows(u"run_done"_s));
    EXPECT_FALSE(run.shows(u"run_next"_s));
    QWidget *block = find(run.dialog, u"output_0"_s);
    ASSERT_TRUE(block);
    EXPECT_EQ(find<QLabel>(block, u"output_name"_s)->text(), u"out.csv"_s);
    EXPECT_TRUE(find<QPushButton>(block, u"output_view"_s));
    EXPECT_TRUE(find<QPushButton>(block, u"output_save"_s));
    // The filter keeps names that contain Runtime: one for opening and one for Start, none for
    // listing the outputs.
    EXPECT_EQ(run.shell.eventNames().filter(u"Runtime"_s),
        (QStringList { u"OpenRuntime"_s, u"RuntimeStartRun"_s }));
}

TEST(RunDialog, ANameReportedTwiceGivesOneEntryHoldingTheLaterFile)
{
    DialogRun run(1);
    run.detail.exports.push_back(csvOfTrack(u"same"_s));
    run.detail.exports.push_back(csvOfTrack(u"other"_s, u"json"_s));
    run.detail.exports.push_back(csvOfTrack(u"same"_s));
    // The third export has the name of the first but its only column is switched off, so the
    // content tells which of the two was kept.
    run.detail.exports.back().configs.front().exported = false;
    run.open();
    run.runToEnd();
    // Three exports give two entries, and the repeated name keeps its first place.
    EXPECT_EQ(run.outputNames(), (QStringList { u"same.csv"_s, u"other.json"_s }));
    // The later export wrote no column.
    const QByteArray later = run.dialog->state().outputs.files.front().second->content();
    EXPECT_FALSE(later.contains("one"));
}

TEST(RunDialog, TestModeKeepsNoOutputsAndNextCloses)
{
    DialogRun run(2);
    run.detail.exports.push_back(csvOfTrack(u"out"_s));
    std::shared_ptr<RuntimeContext> seen;
    // Stops after stage 0 in test mode. The context arrives on opening, before Start is pressed.
    run.open(0, true, [&seen](std::shared_ptr<RuntimeContext> ctx) { seen = std::move(ctx); });
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->rows.size(), 3u);
    run.runToEnd();
    EXPECT_TRUE(run.outputNames().isEmpty());
    EXPECT_EQ(*run.log, (QStringList { u"Stage A:start"_s, u"Stage A:end"_s }));
    run.press(u"run_next"_s);
    // With no outputs to list, Next ends the dialog with closed rather than going on to a list.
    EXPECT_FALSE(run.dialog);
    EXPECT_TRUE(run.outcome->done);
    EXPECT_EQ(run.outcome->value.value<RunDialogEnd>(), RunDialogEnd::closed);
    EXPECT_EQ(run.shell.wakeLock->held, 0);
}

TEST(RunDialog, TheFinishedRowOfTwelveIsScrolledIntoView)
{
    DialogRun run(12);
    run.open();
    run.press(u"run_start"_s);
    // Opens 11 of the 12 gates, so row 10 is the last finished one and the last stage is still
    // running.
    for (int i = 0; i < 11; ++i)
        run.openGate(i);
    auto *scroll = find<QScrollArea>(run.dialog, u"run_scroll"_s);
    ASSERT_TRUE(scroll);
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
    QWidget *finished = run.row(10);
    // The row is mapped into the viewport's coordinates, so the check holds wherever the list has
    // scrolled.
    const QRect inViewport(finished->mapTo(scroll->viewport(), QPoint(0, 0)), finished->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(inViewport)) << inViewport.y();
}

TEST(RunDialog, ManyReportsInOneTurnReSyncOnce)
{
    DialogRun run(1);
    run.open();
    run.press(u"run_start"_s);
    const int before = run.dialog->resyncCount();
    // The reports are made without returning to the event loop, so they gather in one turn; the
    // count moves by one once settle() lets events run.
    for (int i = 0; i < 100'000; ++i)
        run.gates[0]->report(i / 100'000.0);
    EXPECT_EQ(run.dialog->resyncCount(), before);
    settle();
    EXPECT_EQ(run.dialog->resyncCount(), before + 1);
}

TEST(RunDialog, AFailingStageShowsItsTextAndCancelCloses)
{
    DialogRun run(2);
    // The error is expected after the gate opens, with the stage already started.
    run.gates[0]->failWith = u"the formula cannot be evaluated"_s;
    run.open();
    run.press(u"run_start"_s);
    run.openGate(0);
    EXPECT_EQ(test::errorText(*run.root), u"the formula cannot be evaluated"_s);
    test::dismissError(*run.root);
    // A failed run stays in the running phase: Start remains disabled and Cancel is the way out.
    EXPECT_EQ(run.dialog->runState(), RunState::Phase::running);
    EXPECT_FALSE(run.button(u"run_start"_s)->isEnabled());
    EXPECT_FALSE(run.log->contains(u"Stage B:start"_s));
    run.press(u"run_cancel"_s);
    EXPECT_FALSE(run.dialog);
    EXPECT_EQ(run.outcome->value.value<RunDialogEnd>(), RunDialogEnd::cancelled);
}

TEST(RunDialog, CancelWhileRunningClosesAtOnceAndNoLaterStageStarts)
{
    DialogRun run(3);
    run.open();
    run.press(u"run_start"_s);
    run.press(u"run_cancel"_s);
    EXPECT_FALSE(run.dialog);
    EXPECT_EQ(run.outcome->value.value<RunDialogEnd>(), RunDialogEnd::cancelled);
    EXPECT_EQ(run.root->navigator()->depth(), 1);
    // The request in flight ends; nothing after it starts, and nothing touches the dialog.
    run.gates[0]->report(0.5, 3);
    run.openGate(0);
    // Gate B is opened too, so a Stage B started by mistake would run through and show in the log.
    run.openGate(1);
    EXPECT_EQ(*run.log, (QStringList { u"Stage A:start"_s, u"Stage A:end"_s }));
    EXPECT_EQ(test::errorText(*run.root), QString());
    EXPECT_EQ(run.shell.wakeLock->held, 0);
}

TEST(RunDialog, CancelInsideARunningStageStopsItsRowLoopAndTakesTheColumnOut)
{
    // Each row of the stage waits for its web hook, so Cancel lands half-way through the rows.
    LoopbackHttpServer server;
    server.setReply("/hook", { 200, {}, "ok", std::chrono::milliseconds(20) });
    DialogRun run(0);
    TableColumn hooked(u"Hooked"_s, ColumnType::text, u"hooked"_s);
    WebhookConfig hook = WebhookConfig::defaultNew();
    hook.url = server.address(u"/hook"_s);
    hooked.webhook = hook;
    PipelineStage stage;
    stage.name = u"Ask"_s;
    stage.type = StageType::addColumn;
    stage.config = std::make_shared<AddColumnConfig>(hooked);
    run.detail.stages.push_back(stage);
    run.detail.exports = { csvOfTrack(u"tracks"_s) };
    std::vector<TableRow> rows;
    // At 20 ms a reply, fifty rows asked one after another need at least a second, which leaves
    // room for Cancel.
    for (int i = 0; i < 50; ++i)
        rows.push_back(TableRow({ Value(u"track %1"_s.arg(i)) }));
    std::shared_ptr<RuntimeContext> context;
    // The dialog is opened here and not through open(), which would bring its own three rows.
    run.outcome = test::watch(openRunDialog(test::listOf(*run.root), run.detail, run.config,
        std::move(rows), *run.shell.servicePack, false,
        { .onContext
            = [&context](std::shared_ptr<RuntimeContext> ctx) { context = std::move(ctx); } }));
    settle();
    run.dialog = qobject_cast<RunWidget *>(run.root->navigator()->topContent());
    ASSERT_TRUE(run.dialog && context);
    run.button(u"run_start"_s)->click();
    // A second request means that the first row is through and the loop is under way.
    ASSERT_TRUE(test::waitUntil([&] { return server.requests().size() >= 2; }));
    run.button(u"run_cancel"_s)->click();
    settle();
    EXPECT_FALSE(run.dialog);
    EXPECT_EQ(run.outcome->value.value<RunDialogEnd>(), RunDialogEnd::cancelled);
    // The request in flight is aborted; no row after it asks.
    const size_t asked = server.requests().size();
    // The dialog can close before the run has wound down; the column's removal marks the end of
    // that.
    ASSERT_TRUE(test::waitUntil([&] { return !context->columnMap.contains(u"hooked"_s); }));
    settle();
    EXPECT_EQ(server.requests().size(), asked);
    EXPECT_LT(asked, 10u);
    // Both the rows already answered and those not reached must be back to the track alone.
    for (const TableRow &row : context->rows)
        ASSERT_EQ(row.values.size(), 1u);
    EXPECT_EQ(test::errorText(*run.root), QString());
    EXPECT_FALSE(QFileInfo::exists(run.bases.tempOutput()));
    EXPECT_EQ(run.shell.wakeLock->held, 0);
}

} // namespace
} // namespace plenwick
