#include "platform/parallel_ranges.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <latch>
#include <ostream>
#include <stdexcept>
#include <thread>

using namespace plenwick;

namespace {

struct SplitCase {
    const char *name;
    int threads;
    qsizetype count;
    qsizetype minimumSize;
    std::vector<IndexRange> ranges;
};

void PrintTo(const SplitCase &c, std::ostream *out)
{
    *out << c.name;
}

class SplitCases : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCases, RangesCoverTheCountInOrder)
{
    const SplitCase &c = GetParam();
    const ParallelismOverride parallelism(c.threads, 0);
    EXPECT_EQ(splitIndexRange(c.count, c.minimumSize), c.ranges);
}

INSTANTIATE_TEST_SUITE_P(Parallel, SplitCases,
    testing::Values(SplitCase { "Nothing", 8, 0, 1, {} },
        SplitCase { "OneThread", 1, 10, 1, { { 0, 10 } } },
        SplitCase { "EvenlyOverThree", 3, 10, 1, { { 0, 3 }, { 3, 6 }, { 6, 10 } } },
        SplitCase { "FewerRangesThanThreadsForSmallCounts", 8, 10, 4, { { 0, 5 }, { 5, 10 } } },
        SplitCase { "BelowTheMinimumOneRange", 8, 3, 4, { { 0, 3 } } },
        SplitCase { "NoEmptyRange", 8, 3, 1, { { 0, 1 }, { 1, 2 }, { 2, 3 } } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Parallel, TheOverrideSetsTheMinimumSize)
{
    const ParallelismOverride parallelism(4, 1);
    EXPECT_EQ(workerThreads(), 4);
    EXPECT_EQ(splitIndexRange(4, 1000).size(), 4u);
}

TEST(Parallel, EveryTaskRunsOnce)
{
    std::vector<std::atomic<int>> runs(7);
    runTasks(runs.size(), [&](size_t i) { ++runs[i]; });
    for (const std::atomic<int> &count : runs)
        EXPECT_EQ(count.load(), 1);
}

TEST(Parallel, TheLowestFailingTaskIsRethrownAfterAllEnded)
{
    std::atomic<int> ended { 0 };
    try {
        runTasks(5, [&](size_t i) {
            ++ended;
            if (i == 2 || i == 4)
                throw std::runtime_error("task " + std::to_string(i));
        });
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "task 2");
    }
    EXPECT_EQ(ended.load(), 5);
}

// Every task of a call has a thread of its own, all at once, also when calls overlap or a
// task makes a call of its own: each task below waits until all of its call's tasks have
// started, which never happens if two of them queue on one thread.
TEST(Parallel, TasksRunAtOnceOnThreadsOfTheirOwnWhenCallsOverlapOrNest)
{
    constexpr size_t tasks = 4;
    const auto together = [](const std::function<void(size_t)> &inner) {
        std::latch started(tasks);
        std::vector<std::thread::id> threads(tasks);
        runTasks(tasks, [&](size_t i) {
            threads[i] = std::this_thread::get_id();
            started.arrive_and_wait();
            inner(i);
        });
        std::sort(threads.begin(), threads.end());
        return std::unique(threads.begin(), threads.end()) == threads.end();
    };
    std::atomic<int> nestedDistinct { 0 };
    std::atomic<int> overlappingDistinct { 0 };
    std::thread other([&] { overlappingDistinct += together([](size_t) {}) ? 1 : 0; });
    EXPECT_TRUE(together([&](size_t) { nestedDistinct += together([](size_t) {}) ? 1 : 0; }));
    other.join();
    EXPECT_EQ(nestedDistinct.load(), int(tasks));
    EXPECT_EQ(overlappingDistinct.load(), 1);
}

// A call's task i runs on the thread that ran task i of the call before, whose heap took
// what that task made.
TEST(Parallel, TaskIRunsWhereTaskIRanBefore)
{
    const auto threadsOfACall = [] {
        std::vector<std::thread::id> threads(5);
        runTasks(threads.size(), [&](size_t i) { threads[i] = std::this_thread::get_id(); });
        return threads;
    };
    const std::vector<std::thread::id> first = threadsOfACall();
    const std::vector<std::thread::id> second = threadsOfACall();
    EXPECT_EQ(
        std::vector(first.begin() + 1, first.end()), std::vector(second.begin() + 1, second.end()));
}

} // namespace
