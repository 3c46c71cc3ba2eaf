// Runs the filter and the sort stage on one table of 1,000,000 rows: the filter with an
// "AND" of three leaves (text, number, date), the sort on two keys, the first a date
// column whose cells are date texts (and, for comparison, on date-time cells). Each iteration works
// on a fresh copy of the table; copying is not timed. On an order table of notes, the filter
// "note contains 'gift' ignoring case AND quantity >= 3" on one thread and on eight: the
// whole stage, and the test of the rows alone.
#include "bench_support.h"
#include "formula/functions/function_table.h"
#include "pipeline/contracts/page_context.h"
#include "pipeline/model/runtime_context.h"
#include "pipeline/model/stage_reporter.h"
#include "pipeline/stages/filter_config.h"
#include "pipeline/stages/filter_matcher.h"
#include "pipeline/stages/sort_config.h"
#include "platform/parallel_ranges.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <benchmark/benchmark.h>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

constexpr int rowCount = 1'000'000;

const RuntimeContext &table()
{
    static const RuntimeContext context = [] {
        RuntimeContext out;
        const std::pair<QString, ColumnType> columns[]
            = { { u"name"_s, ColumnType::text }, { u"score"_s, ColumnType::number },
                  { u"when"_s, ColumnType::date }, { u"stamp"_s, ColumnType::date } };
        int64_t index = 0;
        for (const auto &[id, type] : columns)
            out.columnMap.set(id, { index++, std::make_shared<TableColumn>(id, type, id) });
        const DateTime start = *DateTime::fromFields(2020, 1, 1, 8, 30);
        out.rows.reserve(rowCount);
        for (int r = 0; r < rowCount; ++r) {
            const int64_t spread = (int64_t(r) * 7919) % rowCount;
            const DateTime when = *start.addMicroseconds(spread * 60'000'000);
            ValueList values;
            values.push_back(Value(u"Item %1 Low"_s.arg(r % 1000)));
            values.push_back(Value(double(spread % 1000) / 1000));
            values.push_back(Value(when));
            // Date texts in the default template, an hour apart, many rows per hour.
            values.push_back(Value(start.addMicroseconds((spread % 5000) * 3'600'000'000)
                                       ->toUtc()
                                       .defaultText()
                                       .left(19)
                                       .replace(u' ', u'T')));
            out.rows.emplace_back(std::move(values));
        }
        return out;
    }();
    return context;
}

FilterCondition leaf(const QString &columnId, Operator op, const QString &value)
{
    FilterCondition condition(false);
    condition.columnId = columnId;
    condition.operator_ = op;
    condition.value = value;
    condition.caseSensitive = op != Operator::textContains;
    return condition;
}

void runOnCopy(
    benchmark::State &state, StageConfig &config,
    const std::function<RuntimeContext()> &copy = [] { return table(); })
{
    bench::BenchPage page;
    size_t rowsAfter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RuntimeContext ctx = copy();
        StageReporter reporter;
        state.ResumeTiming();
        QCoro::waitFor(config.execute(page, ctx, reporter));
        state.PauseTiming();
        rowsAfter = ctx.rows.size();
        ctx = RuntimeContext();
        state.ResumeTiming();
    }
    state.counters["rowsAfter"] = double(rowsAfter);
}

void filterThreeLeaves(benchmark::State &state)
{
    FilterConfig config;
    config.condition.conditions = { leaf(u"name"_s, Operator::textContains, u"low"_s),
        leaf(u"score"_s, Operator::numGte, u"0.25"_s),
        leaf(u"when"_s, Operator::dateIsBefore, u"DATE(2021,1,1)"_s) };
    runOnCopy(state, config);
}

void sortTwoKeys(benchmark::State &state)
{
    SortConfig config;
    config.conditions = { { u"stamp"_s, true }, { u"score"_s, false } };
    runOnCopy(state, config);
}

// The same sort on date-time cells: what the sort costs without reading date texts.
void sortTwoKeysOnDateCells(benchmark::State &state)
{
    SortConfig config;
    config.conditions = { { u"when"_s, true }, { u"score"_s, false } };
    runOnCopy(state, config);
}

// An order table as a loader makes it: notes of about 60 characters in compact form, a
// quarter of them naming a gift in some case, and small quantities.
const RuntimeContext &orderNotes()
{
    static const RuntimeContext context = [] {
        RuntimeContext out;
        out.columnMap.set(u"note"_s,
            { 0, std::make_shared<TableColumn>(u"note"_s, ColumnType::text, u"note"_s) });
        out.columnMap.set(u"quantity"_s,
            { 1, std::make_shared<TableColumn>(u"quantity"_s, ColumnType::number, u"quantity"_s) });
        const QString words[] = { u"Gift"_s, u"GIFT"_s, u"gift"_s, u"gIfT"_s };
        out.rows.reserve(rowCount);
        for (int r = 0; r < rowCount; ++r) {
            const int64_t spread = (int64_t(r) * 7919) % rowCount;
            const QString word = spread % 4 == 0 ? words[(spread / 4) % 4] : u"item"_s;
            const QString note = u"Order %1 for customer %2: please wrap the %3 neatly"_s.arg(
                QString::number(spread), QString::number(spread % 977), word);
            ValueList values;
            values.push_back(Value::compactText(note));
            values.push_back(Value(int64_t(spread % 6)));
            out.rows.emplace_back(std::move(values));
        }
        return out;
    }();
    return context;
}

FilterCondition giftsOfThreeOrMore()
{
    FilterCondition condition(true);
    FilterCondition note = leaf(u"note"_s, Operator::textContains, u"gift"_s);
    FilterCondition quantity = leaf(u"quantity"_s, Operator::numGte, u"3"_s);
    condition.conditions = { note, quantity };
    return condition;
}

// A copy of the order table in memory of its own, as a loaded table's rows are.
RuntimeContext orderNotesCopy()
{
    RuntimeContext ctx = orderNotes();
    Value::RelocatedTexts copies;
    for (TableRow &row : ctx.rows)
        row = row.relocated(copies);
    return ctx;
}

// The whole filter stage on state.range(0) threads.
void filterNotesIgnoringCase(benchmark::State &state)
{
    const ParallelismOverride threads(int(state.range(0)), 2048);
    FilterConfig config;
    config.condition = giftsOfThreeOrMore();
    runOnCopy(state, config, orderNotesCopy);
}

// Only the test of the rows, without keeping them.
void matchNotesIgnoringCase(benchmark::State &state)
{
    const ParallelismOverride threads(int(state.range(0)), 2048);
    const FilterCondition condition = giftsOfThreeOrMore();
    const RuntimeContext ctx = orderNotesCopy();
    size_t passed = 0;
    for (auto _ : state) {
        const FilterMatcher matcher(condition, ctx);
        const std::vector<uint8_t> rows
            = QCoro::waitFor(matchRows(matcher, condition, ctx, [](size_t) {}));
        passed = size_t(std::count(rows.begin(), rows.end(), uint8_t(1)));
    }
    state.counters["passed"] = double(passed);
}

BENCHMARK(filterNotesIgnoringCase)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(matchNotesIgnoringCase)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(filterThreeLeaves)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(sortTwoKeys)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(sortTwoKeysOnDateCells)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return bench::runBenchmarks(argc, argv, [] { registerFunctions(); });
}
