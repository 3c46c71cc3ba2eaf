#include "pipeline/contracts/parallel_rows.h"

#include "platform/parallel_ranges.h"

#include <QCoroFuture>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <exception>
#include <memory>

namespace plenwick {

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void *address);
extern "C" void __tsan_release(void *address);
#endif

namespace {

// Qt's thread pool and futures order a task after the thread that starts it and before the
// one that awaits it, but inside Qt, which ThreadSanitizer does not see into (Qt is not built
// with it). These marks tell it, through the address of something both sides share; in any
// other build they are nothing.
void handOver([[maybe_unused]] const void *token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void *>(token));
#endif
}

void takeOver([[maybe_unused]] const void *token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void *>(token));
#endif
}

// Below this many rows per thread, starting the threads costs more than they save.
constexpr qsizetype minimumRowsPerWorker = 2048;
// A batch gives each worker this many rows: a few milliseconds of a formula, so progress
// moves and the run's thread turns the event loop often.
constexpr size_t rowsPerWorkerInBatch = 16384;

// Exceptions do not cross a QFuture as they are: the batch hands its failure back. The work
// goes by address, made before the hand-over mark: a copy in the arguments would be made
// inside QtConcurrent::run, after the mark, and read on the pool thread unordered.
std::exception_ptr runBatch(size_t begin, size_t end, size_t workers,
    const std::function<void(size_t, size_t, size_t)> *work, const void *token)
{
    takeOver(token);
    const auto handBack = qScopeGuard([token] { handOver(token); });
    try {
        const size_t count = end - begin;
        runTasks(workers, [&](size_t worker) {
            const size_t from = begin + count * worker / workers;
            const size_t until = begin + count * (worker + 1) / workers;
            if (from < until)
                (*work)(worker, from, until);
        });
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

std::exception_ptr runAll(size_t tasks, const std::function<void(size_t)> *task, const void *token)
{
    takeOver(token);
    const auto handBack = qScopeGuard([token] { handOver(token); });
    try {
        runTasks(tasks, *task);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

QCoro::Task<void> awaitTasks(size_t tasks, std::function<void(size_t)> task)
{
    const void *token = &tasks;
    handOver(token);
    QFuture<std::exception_ptr> future = QtConcurrent::run(runAll, tasks, &task, token);
    const std::exception_ptr failure = co_await future;
    takeOver(token);
    if (failure)
        std::rethrow_exception(failure);
}

size_t parallelWorkersFor(size_t count)
{
    return std::max<size_t>(1, splitIndexRange(qsizetype(count), minimumRowsPerWorker).size());
}

QCoro::Task<void> forEachRowRange(size_t count, size_t workers,
    std::function<void(size_t, size_t, size_t)> work, std::function<void(size_t)> afterBatch)
{
    const size_t batch = std::max<size_t>(1, workers) * rowsPerWorkerInBatch;
    for (size_t begin = 0; begin < count; begin += batch) {
        const size_t end = std::min(count, begin + batch);
        // The future is made before the wait: a lambda inside the awaited expression is not
        // kept safely across the suspension.
        const void *token = &count;
        handOver(token);
        QFuture<std::exception_ptr> future
            = QtConcurrent::run(runBatch, begin, end, std::max<size_t>(1, workers), &work, token);
        const std::exception_ptr failure = co_await future;
        takeOver(token);
        if (failure)
            std::rethrow_exception(failure);
        afterBatch(end);
    }
}

} // namespace plenwick
