#pragma once

#include <QCoro/QCoroTask>
#include <cstddef>
#include <functional>
#include <vector>

namespace plenwick {

// Work over a table's rows on several threads (a stage's, an export's), for work whose result for a
// row depends on that row alone (a pure formula). The rows go in batches, each split into one range
// per worker; the run's thread awaits every batch through the event loop, so the window stays live,
// and reports progress between batches. Worker w always takes the w-th range of a batch, so what it
// keeps (its own parsed formula) is used by one thread at a time.

// How many workers `count` rows are worth: one (the row-by-row path) for a small table or
// a single thread.
size_t parallelWorkersFor(size_t count);

// Calls work(worker, begin, end) for ranges covering [0, count) in order, on `workers`
// threads, and afterBatch(rowsDone) on the calling thread after each batch. A throw stops
// the rows after it; the throw of the first failing row in table order is rethrown here.
QCoro::Task<void> forEachRowRange(size_t count, size_t workers,
    std::function<void(size_t worker, size_t begin, size_t end)> work,
    std::function<void(size_t rowsDone)> afterBatch);

// Runs task(0) .. task(tasks - 1) each on its own thread, awaited through the event loop;
// rethrows the throw of the lowest task that threw.
QCoro::Task<void> awaitTasks(size_t tasks, std::function<void(size_t task)> task);

// `count` default values, made on a worker when they are many: faulting in a big block of
// fresh memory (a new table's list of rows) can hold a thread for tens of milliseconds.
template <class T> QCoro::Task<std::vector<T>> madeOnWorker(size_t count)
{
    std::vector<T> made;
    if (count * sizeof(T) < (size_t(1) << 20))
        made.resize(count);
    else
        co_await awaitTasks(1, [&made, count](size_t) { made.resize(count); });
    co_return made;
}

} // namespace plenwick
