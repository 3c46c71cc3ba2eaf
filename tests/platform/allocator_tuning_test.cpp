#include "platform/allocator_tuning.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#ifdef __linux__
#include <unistd.h>
#endif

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

// The tests link jemalloc as the program and the tools do, unless a sanitizer brings its own
// allocator: a link that dropped it would leave every run on the slower allocator unseen.
TEST(AllocatorTuning, JemallocServesTheProcessWhereLinked)
{
#ifdef PLENWICK_LINKS_JEMALLOC
    EXPECT_TRUE(jemallocInUse());
    EXPECT_EQ(hugePageHeapBytes(), std::size_t(0));
#else
    EXPECT_FALSE(jemallocInUse());
#endif
}

#if defined(__linux__) && defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)                     \
    && !defined(__SANITIZE_THREAD__)
std::size_t residentBytes()
{
    std::FILE *statm = std::fopen("/proc/self/statm", "r");
    long total = 0;
    long resident = 0;
    if (!statm || std::fscanf(statm, "%ld %ld", &total, &resident) != 2)
        resident = 0;
    if (statm)
        std::fclose(statm);
    return std::size_t(resident) * std::size_t(sysconf(_SC_PAGESIZE));
}
#endif

// Freed memory between live blocks goes back to the system, and the live blocks keep
// their bytes.
TEST(AllocatorTuning, FreeMemoryGoesBackAndLiveBlocksStay)
{
#if defined(__linux__) && defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)                     \
    && !defined(__SANITIZE_THREAD__)
    tuneAllocator();
    constexpr std::size_t blockSize = 4000;
    constexpr int count = 16384; // about 64 MB
    std::vector<char *> blocks;
    for (int i = 0; i < count; ++i) {
        blocks.push_back(static_cast<char *>(std::malloc(blockSize)));
        std::memset(blocks.back(), char(i), blockSize);
    }
    // The first and the last stay, so that the freed run lies between live blocks.
    for (int i = 1; i + 1 < count; ++i)
        std::free(blocks[size_t(i)]);
    const std::size_t before = residentBytes();
    returnFreeMemory();
    const std::size_t after = residentBytes();
    EXPECT_LT(after + (std::size_t(32) << 20), before) << before << " then " << after;
    EXPECT_EQ(blocks.front()[blockSize - 1], char(0));
    EXPECT_EQ(blocks.back()[0], char(count - 1));
    std::free(blocks.front());
    std::free(blocks.back());
#else
    GTEST_SKIP() << "only jemalloc's and glibc's heaps give memory back this way";
#endif
}

} // namespace
