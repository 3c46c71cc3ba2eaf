#include "pipeline/stages/keep_rows.h"

#include "pipeline/contracts/on_worker.h"
#include "pipeline/contracts/parallel_rows.h"
#include "pipeline/contracts/yield_clock.h"
#include "pipeline/model/runtime_context.h"
#include "pipeline/stages/row_prefetch.h"
#include "platform/allocator_tuning.h"

#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

namespace plenwick {

namespace {

// From this many rows, rows are freed off the window's thread.
constexpr size_t freeOnWorkerFromRows = 16384;
// From this many rows, a table that loses at least a quarter of them is compacted.
constexpr size_t compactFromRows = 65536;
// The rows compacted at a time. The first slice's copies take fresh memory; each later
// slice is at most as big as the rows already freed, whose memory then takes its copies,
// and at most compactSlice, so that no slice's copies add much to the table.
constexpr size_t firstCompactSlice = 32768;
constexpr size_t compactSlice = 262144;

// Frees rows [begin, end) of `rows` on this thread, leaving them empty.
void freeHere(std::vector<TableRow> &rows, size_t begin, size_t end)
{
    for (size_t n = begin; n < end; ++n) {
        prefetchAhead(rows, n, end);
        rows[n] = TableRow();
    }
}

// The threads that free rows behind a run (see freeBehind): a pool of their own, so that
// their frees never hold a worker that a stage waits for, and few, so that they take few
// cores from the workers. A slice that a filter lets go of is freed on all of them at once
// (keepCompacted): most texts that many rows share are held in the cells themselves, so
// threads freeing rows side by side seldom count down the same text. The pool lives to the
// end of the process, whose exit waits for what it still frees.
constexpr int behindThreads = 4;

QThreadPool &behindPool()
{
    static QThreadPool pool;
    static const bool once = [] {
        pool.setMaxThreadCount(behindThreads);
        return true;
    }();
    (void)once;
    return pool;
}

QCoro::Task<void> keepCompacted(RuntimeContext &ctx, const std::vector<size_t> &kept)
{
    const size_t total = ctx.rows.size();
    // The old table is held apart, so that its slices can still be freed behind the run once
    // the new one has taken its place.
    auto old = std::make_shared<std::vector<TableRow>>(std::move(ctx.rows));
    std::vector<TableRow> rows = co_await madeOnWorker<TableRow>(kept.size());
    // A worker's copies of the texts it found shared (each worker is one thread at a time).
    std::vector<Value::RelocatedTexts> copies(parallelWorkersFor(kept.size()));
    // Where at most half of the rows stay, a slice's copies fit in what the slices before
    // the previous one freed (a slice is at most twice as big as all of those together): the
    // previous slice is then freed behind the run, and its memory given back, while the
    // workers copy the next one, and the last slice while the stages after this one run. Its
    // rows and the copies are apart, and a text that both share counts its references
    // atomically.
    const bool behind = copies.size() > 1 && kept.size() * 2 <= total;
    std::vector<QCoro::Task<void>> freeing; // the parts of the slice being freed behind
    std::exception_ptr failure;
    const std::function<void(size_t)> afterBatch = [](size_t) {};
    try {
        for (size_t begin = 0, end = 0; begin < total; begin = end) {
            end = std::min(total, begin + std::clamp(begin, firstCompactSlice, compactSlice));
            const auto first
                = size_t(std::lower_bound(kept.begin(), kept.end(), begin) - kept.begin());
            const auto last
                = size_t(std::lower_bound(kept.begin(), kept.end(), end) - kept.begin());
            const std::function<void(size_t, size_t, size_t)> copy
                = [&](size_t worker, size_t from, size_t to) {
                      const std::vector<TableRow> &source = *old;
                      for (size_t k = first + from; k < first + to; ++k) {
                          prefetchAhead(k, first + to,
                              [&](size_t i) -> const TableRow & { return source[kept[i]]; });
                          rows[k] = source[kept[k]].relocated(copies[worker]);
                      }
                  };
            co_await forEachRowRange(last - first, copies.size(), copy, afterBatch);
            if (behind) {
                // One slice at a time is being freed, so that the copies never take much
                // more memory than the table did; its parts on every thread behind, the
                // last part done giving the memory back.
                for (QCoro::Task<void> &part : freeing)
                    co_await part;
                freeing.clear();
                const auto left = std::make_shared<std::atomic<int>>(behindThreads);
                for (int part = 0; part < behindThreads; ++part) {
                    const size_t from = begin + (end - begin) * size_t(part) / behindThreads;
                    const size_t to = begin + (end - begin) * size_t(part + 1) / behindThreads;
                    auto free = [old, from, to, left] {
                        freeHere(*old, from, to);
                        if (left->fetch_sub(1, std::memory_order_acq_rel) == 1)
                            returnFreeMemory();
                    };
                    freeing.push_back(onWorker(std::move(free), &behindPool()));
                }
                continue;
            }
            co_await freeRows(*old, begin, end);
            // What the next slice's copies will not take goes back now rather than at the
            // end, so that the table never takes much more memory than it did before.
            if (end < total)
                co_await onWorker(returnFreeMemory);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The table the run had goes back in place, as far as it was not freed yet.
        for (QCoro::Task<void> &part : freeing)
            co_await part;
        ctx.rows = std::move(*old);
        std::rethrow_exception(failure);
    }
    // Each worker's copies go on its own thread.
    co_await awaitTasks(copies.size(), [&copies](size_t worker) { copies[worker] = {}; });
    ctx.rows = std::move(rows);
    if (!behind)
        co_await onWorker(returnFreeMemory);
}

// Moves the kept rows into a table of their own and frees the others as it goes, with
// turns for the event loop: freeing most of a big table at once takes long enough to freeze
// a window.
QCoro::Task<void> keepMoved(RuntimeContext &ctx, const std::vector<size_t> &kept)
{
    const size_t total = ctx.rows.size();
    std::vector<TableRow> rows;
    rows.reserve(kept.size());
    YieldClock clock;
    size_t next = 0;
    for (size_t k = 0; k <= kept.size(); ++k) {
        const size_t until = k < kept.size() ? kept[k] : total;
        for (; next < until; ++next) {
            prefetchAhead(ctx.rows, next, until);
            ctx.rows[next] = TableRow();
            if (next % 1024 == 0 && clock.due())
                co_await clock.yield();
        }
        if (k == kept.size())
            break;
        rows.push_back(std::move(ctx.rows[next++]));
        if (clock.due())
            co_await clock.yield();
    }
    ctx.rows = std::move(rows);
}

} // namespace

QCoro::Task<void> freeRows(std::vector<TableRow> &rows, size_t begin, size_t end)
{
    if (end <= begin)
        co_return;
    if (end - begin < freeOnWorkerFromRows) {
        freeHere(rows, begin, end);
        co_return;
    }
    // A big range's rows take long enough to free to hold the window. One worker frees them
    // all: a range of a table in the order it was built holds the blocks of a thread or two,
    // and several workers freeing stretches of it queued on those threads' heaps, many
    // times slower than one.
    co_await awaitTasks(1, [&rows, begin, end](size_t) { freeHere(rows, begin, end); });
}

QCoro::Task<void> freeBehind(std::vector<TableRow> rows)
{
    if (parallelWorkersFor(rows.size()) <= 1) {
        co_await freeRows(rows, 0, rows.size());
        co_return;
    }
    auto held = std::make_shared<std::vector<TableRow>>(std::move(rows));
    // Not awaited: nothing the run does next waits for the memory.
    startOnWorker(behindPool(), [held]() mutable {
        freeHere(*held, 0, held->size());
        held.reset();
    });
}

void waitForFreesBehind()
{
    behindPool().waitForDone();
}

QCoro::Task<void> keepRows(RuntimeContext &ctx, const std::vector<size_t> &kept)
{
    const size_t total = ctx.rows.size();
    if (total >= compactFromRows && total - kept.size() >= total / 4)
        co_await keepCompacted(ctx, kept);
    else
        co_await keepMoved(ctx, kept);
}

} // namespace plenwick
