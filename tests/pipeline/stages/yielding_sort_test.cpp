#include "pipeline/stages/yielding_sort.h"
#include "support/run_task.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <stdexcept>

namespace plenwick {
namespace {

struct SortCase {
    const char *name;
    size_t size;
    int distinctKeys; // few keys: long runs of ties, where stability shows
};

class YieldingSort : public ::testing::TestWithParam<SortCase> {};

// Sizes around the run length and its doublings, where the merge passes change shape.
TEST_P(YieldingSort, EqualsTheStandardStableSort)
{
    const SortCase &c = GetParam();
    std::mt19937 random(unsigned(c.size) * 7u + unsigned(c.distinctKeys));
    std::vector<int> keys(c.size);
    for (int &key : keys)
        key = int(random() % unsigned(c.distinctKeys));
    const auto less = [&keys](size_t a, size_t b) { return keys[a] < keys[b]; };

    std::vector<size_t> expected(c.size);
    std::iota(expected.begin(), expected.end(), size_t(0));
    std::stable_sort(expected.begin(), expected.end(), less);
    std::vector<size_t> order(c.size);
    std::iota(order.begin(), order.end(), size_t(0));
    runTask(stableSortYielding(order, less));
    EXPECT_EQ(order, expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, YieldingSort,
                         ::testing::Values(SortCase{"empty", 0, 3}, SortCase{"one", 1, 3},
                                           SortCase{"two", 2, 2}, SortCase{"oneRun", 2048, 5},
                                           SortCase{"runPlusOne", 2049, 5},
                                           SortCase{"threeRunsAndABit", 6200, 4},
                                           SortCase{"manyRuns", 40000, 50},
                                           SortCase{"allTied", 9000, 1},
                                           SortCase{"mostlyDistinct", 20000, 1 << 30}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(YieldingSortFailure, AComparisonThatThrowsReachesTheCaller)
{
    // Thrown during the first runs and during the merge passes.
    for (const size_t failAt : {size_t(100), size_t(30000), size_t(60000)}) {
        std::vector<size_t> order(5000);
        std::iota(order.begin(), order.end(), size_t(0));
        std::shuffle(order.begin(), order.end(), std::mt19937(5));
        size_t comparisons = 0;
        const auto less = [&comparisons, failAt](size_t a, size_t b) {
            if (++comparisons == failAt)
                throw std::runtime_error("missing key");
            return a < b;
        };
        EXPECT_THROW(runTask(stableSortYielding(order, less)), std::runtime_error) << failAt;
    }
}

} // namespace
} // namespace plenwick
