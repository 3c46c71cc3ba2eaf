#pragma once

#include "pipeline/contracts/parallel_rows.h"

#include <QCoro/QCoroTask>
#include <algorithm>
#include <cstddef>
#include <vector>

namespace plenwick {

// Sorts `order` stably by `less` on `workers` threads: one run per worker, sorted at once,
// then the runs merged pairwise, a round of merges at a time (std::merge takes the left
// run's entry first on a tie, which keeps the sort stable). A stable sort's result is fixed
// by the ordering alone, so it equals std::stable_sort's for any thread count. The run's
// thread awaits every round through the event loop. `less` is called from several threads
// at once and must outlive the task; an exception from it reaches the caller and leaves
// `order` unspecified.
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
        co_await awaitTasks((runs + 1) / 2, [&](size_t pair) {
            const auto at = [&](size_t bound) {
                return order.begin() + std::ptrdiff_t(bounds[std::min(bound, runs)]);
            };
            std::merge(at(2 * pair), at(2 * pair + 1), at(2 * pair + 1), at(2 * pair + 2),
                merged.begin() + std::ptrdiff_t(bounds[2 * pair]), less);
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
