#include "platform/allocator_tuning.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace plenwick;

namespace {

// The tuning changes only how memory is kept: blocks of every size still work, and a second
// call changes nothing.
TEST(AllocatorTuning, BlocksOfEverySizeStillWorkAfterIt)
{
    tuneAllocator();
    tuneAllocator();
    EXPECT_LE(hugePageHeapBytes(), std::size_t(3) << 29);
    for (const std::size_t size :
        { std::size_t(16), std::size_t(4096), std::size_t(1) << 20, std::size_t(40) << 20 }) {
        std::vector<char *> blocks;
        for (int i = 0; i < 4; ++i) {
            auto *block = static_cast<char *>(std::malloc(size));
            ASSERT_NE(block, nullptr);
            std::memset(block, i, size);
            blocks.push_back(block);
        }
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(blocks[size_t(i)][size - 1], char(i));
            std::free(blocks[size_t(i)]);
        }
    }
}

} // namespace
