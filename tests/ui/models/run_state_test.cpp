/*
 * Checks what a run shows while it proceeds and what it shows at the end. RunState tracks the
 * current stage, the phase and the output files; rows and buttons are derived from these.
 * ResyncScheduler gathers many change marks into one callback on the next turn of the event loop,
 * and the result table hands out its rows in pages of twenty.
 */
#include "ui/models/result_table_model.h"
#include "ui/models/resync_scheduler.h"
#include "ui/models/run_state.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;

// The stop is a zero-based stage index and the result is a count, so a stop at 1 shows 1 + 1 = 2
// stages. A stop at 7 is capped at the 3 stages there are. Row titles are numbered from one, which
// turns index 3 into "4".
TEST(RunState, ShowsAllStagesOrTheFirstStopAtPlusOne)
{
    EXPECT_EQ(RunState::shownStageCount(3, std::nullopt), 3);
    EXPECT_EQ(RunState::shownStageCount(3, 1), 2);
    EXPECT_EQ(RunState::shownStageCount(3, 0), 1);
    EXPECT_EQ(RunState::shownStageCount(3, 7), 3);
    EXPECT_EQ(runRowTitle(3, u"Prepare output"_s), u"4   Prepare output"_s);
}

TEST(RunState, RowsAreDoneBelowTheCurrentStageRunningAtItAndWaitingAbove)
{
    // Row 0 waits until start() is called, although it is the first to run.
    RunState state;
    EXPECT_EQ(state.rowState(0), RowState::waiting);
    state.start();
    EXPECT_EQ(state.rowState(0), RowState::running);
    // The argument is the number of stages done, which is also the index of the next one: after 1,
    // row 0 is done and row 1 runs.
    state.stageDone(1);
    EXPECT_EQ(state.rowState(0), RowState::done);
    EXPECT_EQ(state.rowState(1), RowState::running);
    EXPECT_EQ(state.rowState(2), RowState::waiting);
    state.stageDone(2);
    state.finish(); // "Prepare output" (row 2 of two stages) is finished too
    EXPECT_EQ(state.rowState(2), RowState::done);
}

struct ActionsCase {
    const char *name;
    RunState::Phase runState;
    QStringList actions;
    bool startEnabled;
};

void PrintTo(const ActionsCase &c, std::ostream *out)
{
    *out << c.name;
}

class RunStateActions : public testing::TestWithParam<ActionsCase> {};

TEST_P(RunStateActions, FollowTheRunState)
{
    RunState state;
    // The phase is set directly, so each case tests the buttons without playing through a run.
    state.runState = GetParam().runState;
    EXPECT_EQ(state.actions(), GetParam().actions);
    EXPECT_EQ(state.startEnabled(), GetParam().startEnabled);
}

// The start button stays listed while the run is going but is disabled; startEnabled is true in
// the ready phase alone.
INSTANTIATE_TEST_SUITE_P(RunState, RunStateActions,
    testing::Values(
        ActionsCase { "ready", RunState::Phase::ready, { u"run_cancel"_s, u"run_start"_s }, true },
        ActionsCase {
            "running", RunState::Phase::running, { u"run_cancel"_s, u"run_start"_s }, false },
        ActionsCase { "finished", RunState::Phase::finished, { u"run_next"_s }, false },
        ActionsCase { "outputs", RunState::Phase::outputsListed,
            { u"run_save_all"_s, u"run_done"_s }, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RunState, ANameReportedAgainReplacesTheFileAndKeepsItsPlace)
{
    RunState state;
    auto first = std::make_shared<FileSaver>(u"csv"_s);
    auto other = std::make_shared<FileSaver>(u"json"_s);
    auto later = std::make_shared<FileSaver>(u"csv"_s);
    state.addOutput(u"a.csv"_s, first, false);
    state.addOutput(u"b.json"_s, other, false);
    // Same name as the first entry with a different saver: the entry at index 0 must now hold the
    // later saver, and b.json must stay at index 1.
    state.addOutput(u"a.csv"_s, later, false);
    ASSERT_EQ(state.outputs.size(), 2u);
    EXPECT_EQ(state.outputs.files[0].first, u"a.csv"_s);
    EXPECT_EQ(state.outputs.files[0].second, later);
    EXPECT_EQ(state.outputs.files[1].second, other);
    // With true as the last argument a new name is not added, so the count stays at two.
    state.addOutput(u"c.csv"_s, first, true);
    EXPECT_EQ(state.outputs.size(), 2u);
}

TEST(ResyncScheduler, ManyMarksInOneTurnGiveOneResync)
{
    int resyncs = 0;
    ResyncScheduler scheduler([&resyncs] { ++resyncs; });
    for (int i = 0; i < 100'000; ++i)
        scheduler.markDirty();
    // Marking only schedules the work. The callback must not run inside markDirty, or this loop
    // would resync 100,000 times.
    EXPECT_EQ(resyncs, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(resyncs, 1);
    // A mark after a resync must schedule a new one, so the scheduler has to clear its pending
    // state.
    scheduler.markDirty();
    QCoreApplication::processEvents();
    EXPECT_EQ(resyncs, 2);
}

struct PageCase {
    const char *name;
    int rows;
    std::vector<GridPage> pages;
};

void PrintTo(const PageCase &c, std::ostream *out)
{
    *out << c.name;
}

class GridPages : public testing::TestWithParam<PageCase> {};

TEST_P(GridPages, ComeInTwentiesWithTheLastPageShorter)
{
    std::vector<GridPage> pages;
    // Paging starts at key 0 and follows nextKey until a page has none. The loop therefore also
    // proves that the chain of keys ends.
    std::optional<int> key = 0;
    while (key) {
        pages.push_back(gridPage(*key, GetParam().rows));
        key = pages.back().nextKey;
    }
    EXPECT_EQ(pages, GetParam().pages);
}

// A page is its first row, its number of rows and the next key. With 45 rows the keys run 0, 20,
// 40 and the last page has 5. With exactly 40, the second page is full yet has no next key, so no
// empty page follows. No rows still give one empty page.
INSTANTIATE_TEST_SUITE_P(ResultTable, GridPages,
    testing::Values(PageCase { "fortyFive", 45, { { 0, 20, 20 }, { 20, 20, 40 }, { 40, 5, {} } } },
        PageCase { "forty", 40, { { 0, 20, 20 }, { 20, 20, {} } } },
        PageCase { "none", 0, { { 0, 0, {} } } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ResultTable, FifteenLinesShowTheFirstTenAndAnEllipsis)
{
    QStringList lines;
    for (int i = 1; i <= 15; ++i)
        lines.append(u"line %1"_s.arg(i));
    const QString shown = firstLines(lines.join(u'\n'));
    // The ellipsis follows the tenth line directly, without a line break. Text of exactly ten
    // lines comes back unchanged.
    EXPECT_EQ(shown, lines.mid(0, 10).join(u'\n') + u"…"_s);
    EXPECT_EQ(firstLines(lines.mid(0, 10).join(u'\n')), lines.mid(0, 10).join(u'\n'));
}

TEST(ResultTable, TheModelGrowsAPageAtATime)
{
    auto rows = std::make_shared<std::vector<TableRow>>();
    for (int i = 0; i < 45; ++i)
        rows->push_back(TableRow({ Value(QString::number(i)), Value(int64_t(i)) }));
    ResultTableModel model(rows, { u"name"_s, u"n"_s });
    // A new model reports no rows, though 45 are there; the view has to ask through fetchMore.
    // Three calls give 20, 40 and 45.
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 20);
    model.fetchMore({});
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 45);
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(model.data(model.index(44, 1)).toString(), u"44"_s);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), u"name"_s);
    // Reset forgets the loaded pages but keeps the rows, so fetching can begin again.
    model.reset();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.canFetchMore({}));
}

} // namespace
} // namespace plenwick
