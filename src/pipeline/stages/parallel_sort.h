#pragma once

#include "pipeline/contracts/parallel_rows.h"

#include <QCoro/QCoroTask>
#include <algorithm>
#include <cstddef>
#include <vector>

namespace plenwick {

// Where the first `k` entries of the stable merge of [a, a + na) and [b, b + nb) end in the
// first run: the i for which a[0, i) and b[0, k - i) are those entries. On a tie the first
// run's entry comes first, as in std::merge.
template <class It, class Less>
size_t mergeSplit(It a, size_t na, It b, size_t nb, size_t k, const Less &less)
{
    size_t low = k > nb ? k - nb : 0;
    size_t high = std::min(k, na);
    while (low < high) {
        const size_t i = low + (high - low) / 2;
        // a[i] still belongs to the first k unless b[k - i - 1] comes before it.
        if (less(*(b + std::ptrdiff_t(k - i - 1)), *(a + std::ptrdiff_t(i))))
            high = i;
        else
            low = i + 1;
    }
    return low;
}

// Sorts `order` stably by `less` on `workers` threads: one run per worker, sorted at once,
// then the runs merged pairwise, a round of merges at a time (std::merge takes the left
// run's entry first on a tie, which keeps the sort stable). Each merge is cut into slices of
// its output, one per worker it gets, so that the last rounds, of few and long runs, still
// use every worker; a slice starts where the merge would have reached at its first entry
// (mergeSplit). A stable sort's result is fixed by the ordering alone, so it equals
// std::stable_sort's for any thread count. The run's thread awaits every round through the
// event loop. `less` is called from several threads at once and must outlive the task; an
// exception from it reaches the caller and leaves `order` unspecified.
template <class Less>
QCoro::Task<void> stableSortParallel(std::vector<size_t> &order, const Less &less, size_t workers)
{
    const size_t total = order.size();
    workers = std::max<size_t>(1, std::min(workers, total));
    std::vector<size_t> bounds(workers + 1);
    for (size_t i = 0; i <= workers; ++i)
        bounds[i] = total * i / workers;
    co_await awaitTasks(workers, [&](size_t run) {
        std::stable_sort(order.begin() + std::ptrdiff_t(bounds[run]),
            order.begin() + std::ptrdiff_t(bounds[run + 1]), less);
    });
    std::vector<size_t> merged(total);
    while (bounds.size() > 2) {
        const size_t runs = bounds.size() - 1;
        const size_t pairs = (runs + 1) / 2;
        const size_t slices = std::max<size_t>(1, workers / pairs);
        co_await awaitTasks(pairs * slices, [&](size_t task) {
            const size_t pair = task / slices;
            const size_t slice = task % slices;
            const auto at = [&](size_t bound) {
                return order.begin() + std::ptrdiff_t(bounds[std::min(bound, runs)]);
            };
            const auto first = at(2 * pair);
            const auto middle = at(2 * pair + 1);
            const auto last = at(2 * pair + 2);
            const auto na = size_t(middle - first);
            const auto nb = size_t(last - middle);
            const size_t from = (na + nb) * slice / slices;
            const size_t to = (na + nb) * (slice + 1) / slices;
            const size_t aFrom = mergeSplit(first, na, middle, nb, from, less);
            const size_t aTo = mergeSplit(first, na, middle, nb, to, less);
            std::merge(first + std::ptrdiff_t(aFrom), first + std::ptrdiff_t(aTo),
                middle + std::ptrdiff_t(from - aFrom), middle + std::ptrdiff_t(to - aTo),
                merged.begin() + std::ptrdiff_t(bounds[2 * pair] + from), less);
        });
        std::vector<size_t> joined;
        for (size_t bound = 0; bound < runs; bound += 2)
            joined.push_back(bounds[bound]);
        joined.push_back(total);
        bounds = std::move(joined);
        order.swap(merged);
    }
}

} // namespace plenwick
