#include "platform/parallel_ranges.h"

#include <atomic>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>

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

} // namespace
