#include "platform/random_seed.h"

#include "platform/datetime.h"
#include "platform/random_generator.h"

#include <atomic>

namespace plenwick {

namespace {

std::function<uint64_t()> &source()
{
    static std::function<uint64_t()> seeds;
    return seeds;
}

} // namespace

uint64_t RandomSeed::mix(int64_t milliseconds, uint64_t counter)
{
    // Multiplying by an odd constant and scrambling are bijections: for one millisecond the
    // counter alone tells the seeds apart.
    return RandomGenerator::scramble((uint64_t(milliseconds) * 0x9E3779B97F4A7C15) ^ counter);
}

uint64_t RandomSeed::next()
{
    if (const auto &seeds = source())
        return seeds();
    static std::atomic<uint64_t> counter { 0 };
    const int64_t milliseconds = DateTime::now().microsecondsSinceEpoch() / 1000;
    return mix(milliseconds, counter.fetch_add(1, std::memory_order_relaxed));
}

void RandomSeed::setSource(std::function<uint64_t()> seeds)
{
    source() = std::move(seeds);
}

void RandomSeed::setFixed(uint64_t seed)
{
    source() = [seed] { return seed; };
}

void RandomSeed::reset()
{
    source() = nullptr;
}

} // namespace plenwick
