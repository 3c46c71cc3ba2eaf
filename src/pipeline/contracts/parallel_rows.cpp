#include "pipeline/contracts/parallel_rows.h"

#include "pipeline/contracts/on_worker.h"
#include "platform/parallel_ranges.h"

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

} // namespace

QCoro::Task<void> awaitTasks(size_t tasks, std::function<void(size_t)> task)
{
    // The tasks are named apart from the await: a lambda inside the awaited expression is not
    // kept safely across the suspension with every compiler.
    auto all = [tasks, &task] { runTasks(tasks, task); };
    co_await onWorker(std::move(all));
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
        const size_t threads = std::max<size_t>(1, workers);
        auto ranges = [begin, end, threads, &work] {
            const size_t rows = end - begin;
            runTasks(threads, [&](size_t worker) {
                const size_t from = begin + rows * worker / threads;
                const size_t until = begin + rows * (worker + 1) / threads;
                if (from < until)
                    work(worker, from, until);
            });
        };
        co_await onWorker(std::move(ranges));
        afterBatch(end);
    }
}

} // namespace plenwick
