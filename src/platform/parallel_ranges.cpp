#include "platform/parallel_ranges.h"

#include "platform/local_zone.h"

#include <QByteArray>
#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

namespace plenwick {

namespace {

int threadsFromEnvironment()
{
    bool ok = false;
    const int threads = qEnvironmentVariableIntValue("PLENWICK_THREADS", &ok);
    if (ok && threads > 0)
        return threads;
    return std::max(1, int(std::thread::hardware_concurrency()));
}

// Zero: no override.
std::atomic<int> overrideThreads { 0 };
std::atomic<qsizetype> overrideMinimum { 0 };

} // namespace

int workerThreads()
{
    if (const int threads = overrideThreads.load(std::memory_order_relaxed); threads > 0)
        return threads;
    static const int threads = threadsFromEnvironment();
    return threads;
}

std::vector<IndexRange> splitIndexRange(qsizetype count, qsizetype minimumSize)
{
    std::vector<IndexRange> ranges;
    if (count <= 0)
        return ranges;
    if (const qsizetype minimum = overrideMinimum.load(std::memory_order_relaxed); minimum > 0)
        minimumSize = minimum;
    const qsizetype most = std::max<qsizetype>(1, count / std::max<qsizetype>(1, minimumSize));
    const qsizetype parts = std::min<qsizetype>(workerThreads(), most);
    ranges.reserve(size_t(parts));
    for (qsizetype i = 0; i < parts; ++i)
        ranges.push_back({ count * i / parts, count * (i + 1) / parts });
    return ranges;
}

void runTasks(size_t tasks, const std::function<void(size_t)> &task)
{
    if (tasks == 0)
        return;
    if (tasks == 1) {
        task(0);
        return;
    }
    // The local zone is made on first use without a lock: make it before any worker asks.
    LocalZone::current();
    std::vector<std::exception_ptr> failures(tasks);
    auto guarded = [&](size_t index) {
        try {
            task(index);
        } catch (...) {
            failures[index] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(tasks - 1);
    for (size_t index = 1; index < tasks; ++index)
        threads.emplace_back(guarded, index);
    guarded(0);
    for (std::thread &thread : threads)
        thread.join();
    for (const std::exception_ptr &failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

ParallelismOverride::ParallelismOverride(int threads, qsizetype minimumSize) :
    m_previousThreads(overrideThreads.exchange(threads)),
    m_previousMinimum(overrideMinimum.exchange(minimumSize))
{
}

ParallelismOverride::~ParallelismOverride()
{
    overrideThreads.store(m_previousThreads);
    overrideMinimum.store(m_previousMinimum);
}

} // namespace plenwick
