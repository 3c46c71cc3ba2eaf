// Runs the group stage over 1,000,000 rows: aggregation (count, sum, avg, median, countu,
// join) by a text column with 1,000 distinct values, topn (the first row of each group)
// by a text column with 500,000 distinct values, and expand (one row after each group) by
// the 1,000 values; the grouping pass alone by either column or none (one group). Each iteration
// works on a fresh copy of the table, made outside the timing.
#include "bench_support.h"
#include "formula/functions/function_table.h"
#include "pipeline/contracts/page_context.h"
#include "pipeline/model/runtime_context.h"
#include "pipeline/model/stage_reporter.h"
#include "pipeline/stages/group_config.h"
#include "pipeline/stages/group_rows.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <benchmark/benchmark.h>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

constexpr int rowCount = 1'000'000;

// Columns: "few" (1,000 distinct texts), "many" (500,000 distinct texts), "number".
const RuntimeContext &table()
{
    static const RuntimeContext context = [] {
        RuntimeContext out;
        const std::pair<const char16_t *, ColumnType> columns[] = { { u"few", ColumnType::text },
            { u"many", ColumnType::text }, { u"number", ColumnType::number } };
        for (const auto &[id, type] : columns) {
            const QString name = QString::fromUtf16(id);
            out.columnMap.set(name,
                ColumnEntry {
                    out.columnMap.size(), std::make_shared<TableColumn>(name, type, name) });
        }
        out.rows.reserve(rowCount);
        for (int r = 0; r < rowCount; ++r) {
            ValueList values;
            values.reserve(3);
            values.push_back(Value(u"group %1"_s.arg((int64_t(r) * 7919) % 1000)));
            values.push_back(Value(u"key %1"_s.arg((int64_t(r) * 7919) % 500'000)));
            values.push_back(r % 4 == 0 ? Value(int64_t(r % 1000)) : Value(r * 0.5));
            out.rows.emplace_back(std::move(values));
        }
        return out;
    }();
    return context;
}

void runGroup(benchmark::State &state, GroupConfig config)
{
    registerFunctions();
    bench::BenchPage page;
    size_t rowsAfter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RuntimeContext ctx = table();
        state.ResumeTiming();
        StageReporter reporter;
        QCoro::waitFor(config.execute(page, ctx, reporter));
        rowsAfter = ctx.rows.size();
        state.PauseTiming();
        ctx = RuntimeContext(); // freeing the copy is not the stage's time
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * rowCount);
    state.counters["rows_after"] = double(rowsAfter);
}

void aggregation(benchmark::State &state)
{
    runGroup(state,
        GroupConfig({ u"few"_s }, 0, 0, GroupMode::aggregation,
            { AggColumn(u"count"_s, GroupOperator::count, u"number"_s),
                AggColumn(u"sum"_s, GroupOperator::sum, u"number"_s),
                AggColumn(u"avg"_s, GroupOperator::avg, u"number"_s),
                AggColumn(u"median"_s, GroupOperator::median, u"number"_s),
                AggColumn(u"countu"_s, GroupOperator::countu, u"many"_s),
                AggColumn(u"join"_s, GroupOperator::join, u"many"_s) }));
}

void topn(benchmark::State &state)
{
    runGroup(state, GroupConfig({ u"many"_s }, 1, 0, GroupMode::topn));
}

void expand(benchmark::State &state)
{
    runGroup(state, GroupConfig({ u"few"_s }, 0, 1, GroupMode::expand));
}

// The grouping pass alone, on the shared table (it only reads the rows); by no column for
// an argument of -1.
void groupingOnly(benchmark::State &state)
{
    const std::vector<int64_t> indexes
        = state.range(0) < 0 ? std::vector<int64_t>() : std::vector<int64_t> { state.range(0) };
    size_t groups = 0;
    for (auto _ : state)
        groups = QCoro::waitFor(group(table().rows, indexes)).size();
    state.SetItemsProcessed(int64_t(state.iterations()) * rowCount);
    state.counters["groups"] = double(groups);
}

BENCHMARK(groupingOnly)->Arg(0)->Arg(1)->Arg(-1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(aggregation)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(topn)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(expand)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // The table is built once, outside every timing.
    return bench::runBenchmarks(argc, argv, [] { table(); });
}
