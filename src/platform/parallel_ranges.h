#pragma once

#include <QtGlobal>
#include <cstddef>
#include <functional>
#include <vector>

namespace plenwick {

// Work over the rows of a big table split across threads. Results never depend on the
// thread count: callers split the rows into ranges, each range is worked on its own, and
// the ranges are joined in order, so one thread is only the case of one range.

// The threads a split may use: PLENWICK_THREADS when it holds a positive number (read once),
// else every hardware thread.
int workerThreads();

// Half-open [begin, end).
struct IndexRange {
    qsizetype begin = 0;
    qsizetype end = 0;

    qsizetype size() const { return end - begin; }
    bool operator==(const IndexRange &) const = default;
};

// [0, count) in at most workerThreads() ranges of about equal size, none smaller than
// minimumSize (below that a thread costs more than it saves); one range for a small count,
// none for zero.
std::vector<IndexRange> splitIndexRange(qsizetype count, qsizetype minimumSize);

// Runs task(0) .. task(tasks - 1), each on its own thread (the first on the calling thread,
// the others on threads kept from call to call), and returns when all have ended. The task with the
// lowest index that threw has its exception rethrown here; the others' are dropped.
void runTasks(size_t tasks, const std::function<void(size_t)> &task);

// For tests and benchmarks: while one lives, workerThreads() gives `threads`, and
// splitIndexRange uses `minimumSize` instead of its caller's, so a table of a few rows is
// split as a big one would be.
class ParallelismOverride {
public:
    explicit ParallelismOverride(int threads, qsizetype minimumSize = 1);
    ~ParallelismOverride();
    ParallelismOverride(const ParallelismOverride &) = delete;
    ParallelismOverride &operator=(const ParallelismOverride &) = delete;

private:
    int m_previousThreads;
    qsizetype m_previousMinimum;
};

} // namespace plenwick
