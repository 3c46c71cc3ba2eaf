#include "pipeline/stages/sort_config.h"

#include "pipeline/contracts/parallel_rows.h"
#include "pipeline/contracts/yield_clock.h"
#include "pipeline/model/runtime_context.h"
#include "pipeline/model/stage_context.h"
#include "pipeline/model/stage_reporter.h"
#include "pipeline/stages/parallel_sort.h"
#include "pipeline/stages/sort_keys.h"
#include "pipeline/stages/yielding_sort.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace plenwick {

bool SortConfig::valid(const StageContext &ctx) const
{
    return std::all_of(conditions.begin(), conditions.end(), [&ctx](const SortBy &by) {
        return std::any_of(ctx.columns.begin(), ctx.columns.end(),
            [&by](const ColumnPtr &column) { return column->id == by.columnId; });
    });
}

std::shared_ptr<StageConfig> SortConfig::clone() const
{
    auto copy = std::make_shared<SortConfig>();
    copy->conditions = conditions;
    copy->hasFormula = false;
    return copy;
}

QCoro::Task<void> SortConfig::execute(PageContext &, RuntimeContext &ctx, StageReporter &reporter)
{
    const size_t total = ctx.rows.size();
    std::vector<SortKeys> keys;
    keys.reserve(conditions.size());
    for (const SortBy &by : conditions)
        keys.emplace_back(by, ctx);
    YieldClock clock;
    std::vector<size_t> order(total);
    std::iota(order.begin(), order.end(), size_t(0));
    const auto firstDiffering = [&](size_t a, size_t b) {
        for (const SortKeys &key : keys) {
            switch (key.compare(a, b)) {
            case KeyOrder::first:
                return true;
            case KeyOrder::second:
                return false;
            case KeyOrder::equal:
                return false;
            case KeyOrder::same:
                break;
            }
        }
        return false;
    };
    if (const size_t workers = parallelWorkersFor(total); workers > 1) {
        // Keys are converted and compared without formulas, so any table may take this path.
        co_await forEachRowRange(
            total, workers,
            [&](size_t, size_t begin, size_t end) {
                for (size_t row = begin; row < end; ++row) {
                    for (SortKeys &key : keys)
                        key.set(row, ctx.rows[row]);
                }
            },
            [](size_t) {});
        co_await stableSortParallel(order, firstDiffering, workers);
        reporter.reportProgress(0.5).refresh();
        ctx.throwIfStopped();
        // The rows are gathered into a list in their new order, each worker a range of it:
        // following the permutation's cycles visits the rows one at a time in no order, as
        // long as the rest of the sort took on every worker. The list of rows is 40 bytes a
        // row; the old one goes once the new one is full, and the keys before it is made.
        keys = {};
        std::vector<TableRow> sorted = co_await madeOnWorker<TableRow>(total);
        co_await forEachRowRange(
            total, workers,
            [&](size_t, size_t begin, size_t end) {
                constexpr size_t ahead = 16;
                for (size_t i = begin; i < end; ++i) {
#if defined(__GNUC__) || defined(__clang__)
                    if (i + ahead < end)
                        __builtin_prefetch(&ctx.rows[order[i + ahead]]);
#endif
                    sorted[i] = std::move(ctx.rows[order[i]]);
                }
            },
            [](size_t) {});
        std::vector<TableRow> emptied = std::exchange(ctx.rows, std::move(sorted));
        co_await awaitTasks(1, [&emptied](size_t) { emptied = {}; });
        reporter.reportProgress(1).refresh();
        co_return;
    } else {
        for (const TableRow &row : ctx.rows) {
            for (SortKeys &key : keys)
                key.add(row);
            if (clock.due())
                co_await clock.yield();
        }
        size_t comparisons = 0;
        const auto less = [&](size_t a, size_t b) {
            if (++comparisons == total)
                reporter.reportProgress(0.5).refresh();
            return firstDiffering(a, b);
        };
        co_await stableSortYielding(order, less);
        ctx.throwIfStopped();
    }

    // The run keeps its list of rows; only their order changes. The rows are moved along
    // the cycles of the permutation, so no second list of rows is made.
    std::vector<bool> placed(total, false);
    for (size_t start = 0; start < total; ++start) {
        if (start % 1024 == 0 && clock.due())
            co_await clock.yield();
        if (placed[start] || order[start] == start)
            continue;
        TableRow held = std::move(ctx.rows[start]);
        size_t at = start;
        while (order[at] != start) {
            ctx.rows[at] = std::move(ctx.rows[order[at]]);
            placed[at] = true;
            at = order[at];
            if (at % 1024 == 0 && clock.due())
                co_await clock.yield();
        }
        ctx.rows[at] = std::move(held);
        placed[at] = true;
    }
    reporter.reportProgress(1).refresh();
}

Json SortConfig::toJson() const
{
    Json keys = Json::array();
    for (const SortBy &by : conditions)
        keys.push_back(by.toJson());
    return Json { { "hasFormula", hasFormula }, { "conditions", std::move(keys) } };
}

std::shared_ptr<SortConfig> SortConfig::fromJson(const JsonReader &json)
{
    auto config = std::make_shared<SortConfig>();
    config->hasFormula = json.requiredBool("hasFormula");
    config->conditions = json.requiredObjects<SortBy>("conditions", SortBy::fromJson);
    return config;
}

} // namespace plenwick
