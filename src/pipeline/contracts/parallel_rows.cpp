#include "pipeline/contracts/parallel_rows.h"

#include "platform/parallel_ranges.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <exception>
#include <memory>

namespace plenwick {

namespace {

// Below this many rows per thread, starting the threads costs more than they save.
constexpr qsizetype minimumRowsPerWorker = 2048;
// A batch gives each worker this many rows: a few milliseconds of a formula, so progress
// moves and the run's thread turns the event loop often.
constexpr size_t rowsPerWorkerInBatch = 16384;

// Exceptions do not cross a QFuture as they are: the batch hands its failure back.
std::exception_ptr runBatch(size_t begin, size_t end, size_t workers,
    const std::function<void(size_t, size_t, size_t)> &work)
{
    try {
        const size_t count = end - begin;
        runTasks(workers, [&](size_t worker) {
            const size_t from = begin + count * worker / workers;
            const size_t until = begin + count * (worker + 1) / workers;
            if (from < until)
                work(worker, from, until);
        });
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

std::exception_ptr runAll(size_t tasks, const std::function<void(size_t)> &task)
{
    try {
        runTasks(tasks, task);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

QCoro::Task<void> awaitTasks(size_t tasks, std::function<void(size_t)> task)
{
    QFuture<std::exception_ptr> future = QtConcurrent::run(runAll, tasks, std::move(task));
    const std::exception_ptr failure = co_await future;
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
        QFuture<std::exception_ptr> future
            = QtConcurrent::run(runBatch, begin, end, std::max<size_t>(1, workers), work);
        const std::exception_ptr failure = co_await future;
        if (failure)
            std::rethrow_exception(failure);
        afterBatch(end);
    }
}

} // namespace plenwick
