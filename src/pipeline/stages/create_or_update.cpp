#include "pipeline/stages/create_or_update.h"

#include "pipeline/contracts/parallel_rows.h"
#include "pipeline/contracts/run_error.h"
#include "pipeline/contracts/yield_clock.h"
#include "pipeline/fill/autofill.h"
#include "pipeline/fill/generate_image.h"
#include "pipeline/model/runtime_context.h"
#include "pipeline/model/stage_reporter.h"
#include "pipeline/services/service_pack.h"
#include "pipeline/stages/cell_fill.h"
#include "pipeline/stages/filter_matcher.h"
#include "pipeline/stages/partition.h"
#include "pipeline/stages/row_prefetch.h"
#include "pipeline/stages/text_budget.h"
#include "pipeline/stages/value_source.h"
#include "platform/run_limits.h"

#include <QtGlobal>
#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr qsizetype chunkSize = 5;
constexpr qsizetype imageGroupSize = 3;

// Where the column's cells are written, fixed before the first row is touched.
struct CellTarget {
    bool append = false;
    size_t index = 0;

    void write(TableRow &row, Value value) const
    {
        if (append) {
            // Rows hold millions of cell lists: doubling each one for a single new cell
            // would leave most of the new memory unused, so a full row grows by a quarter
            // (at least four cells), room for the next few added columns.
            if (row.values.size() == row.values.capacity())
                row.values.reserve(row.values.size() + std::max<size_t>(4, row.values.size() / 4));
            row.values.push_back(std::move(value));
            return;
        }
        if (index >= row.values.size())
            throw RunError(u"a row has no cell for the column being updated"_s);
        row.values[index] = std::move(value);
    }
};

// What the rows of one stage execution share while their cells are filled: where the cells
// go, the progress count, the conversations of the AI text source and the stop flag of the
// AI sources.
struct FillRun {
    PageContext &context;
    RuntimeContext &ctx;
    StageReporter &reporter;
    const TableColumn &column;
    CellTarget target;
    double total = 0;
    size_t processed = 0;
    ContextHistory history;
    bool stopAi = false;
    StageTextBudget *budget = nullptr; // what the formulas write, on every thread

    void countRows(size_t rows)
    {
        processed += rows;
        reporter.reportProgress(double(processed) / total);
    }
};

QCoro::Task<void> fillImageCell(FillRun &run, const ImagenConfig &config, TableRow &row)
{
    try {
        const ImageResult result = co_await generateImage(run.context, run.ctx, config, row);
        if (run.target.index < row.values.size())
            row.values[run.target.index] = Value(result.text);
        run.reporter.reportTokenUsage(result.tokens);
        run.countRows(1);
        run.reporter.refresh();
        if (result.notEnoughToken)
            run.stopAi = true;
    } catch (const std::exception &error) {
        // A prompt that cannot be filled for this row leaves its cell as it is.
        qWarning("AI image request not sent: %s", error.what());
    }
}

// At most imageGroupSize requests are in flight: each group is started at once and
// awaited as a whole before the next one starts.
QCoro::Task<void> fillImages(
    FillRun &run, const ImagenConfig &config, std::span<TableRow *const> chunk)
{
    for (const std::span<TableRow *const> group : partition(chunk, imageGroupSize)) {
        if (run.stopAi)
            co_return;
        run.ctx.throwIfStopped();
        std::vector<QCoro::Task<void>> requests;
        requests.reserve(group.size());
        for (TableRow *row : group)
            requests.push_back(fillImageCell(run, config, *row)); // tasks start at once
        for (QCoro::Task<void> &request : requests)
            co_await std::move(request);
    }
}

QCoro::Task<void> fillText(
    FillRun &run, const AutofillConfig &config, std::span<TableRow *const> chunk)
{
    if (run.stopAi)
        co_return;
    run.ctx.throwIfStopped();
    const AutofillResult result
        = co_await autofill(run.context, run.ctx, chunk, run.target.index, config, run.history);
    run.countRows(chunk.size());
    run.reporter.reportTokenUsage(result.tokens).refresh();
    if (!result.ok)
        run.stopAi = true;
}

void removeAddedColumn(RuntimeContext &ctx, const QString &id, size_t index)
{
    ctx.columnMap.remove(id);
    for (TableRow &row : ctx.rows) {
        if (row.values.size() > index)
            row.values.resize(index);
    }
}

bool isAiSource(ValueSource source)
{
    return source == ValueSource::aiText || source == ValueSource::aiImage;
}

void checkAiService(const RuntimeContext &ctx)
{
    if (!ctx.servicePack || !ctx.servicePack->aiService())
        throw RunError(u"the AI service is not available"_s);
}

// Where the cells go: for an added column, after the last column (its index is known once it
// is in the map); for an updated one, its own cells. Fails before anything changes.
CellTarget targetFor(const TableColumn &column, bool append, const RuntimeContext &ctx)
{
    if (append) {
        if (ctx.columnMap.contains(column.id))
            throw RunError(u"the column id \""_s + column.id + u"\" is already in the table"_s);
        return CellTarget { .append = true };
    }
    const ColumnEntry *entry = ctx.columnMap.find(column.id);
    if (!entry)
        throw RunError(u"Column not found"_s);
    return CellTarget { .append = false, .index = size_t(entry->index) };
}

// Adds the column to the map, after the last one; gives its cell index.
size_t addColumn(RuntimeContext &ctx, const TableColumn &column)
{
    const int64_t index = ctx.columnMap.size();
    ctx.columnMap.set(column.id, { index, std::make_shared<TableColumn>(column) });
    return size_t(index);
}

// The rows to fill, in table order: every row, or those that pass the filter. The filter
// chooses every row before any cell changes, so it reads the old values.
QCoro::Task<std::vector<TableRow *>> chooseRows(RuntimeContext &ctx, const FilterMatcher *matcher,
    const FilterCondition *filter, YieldClock &clock)
{
    std::vector<TableRow *> rows;
    rows.reserve(ctx.rows.size());
    if (!matcher) {
        for (TableRow &row : ctx.rows) {
            rows.push_back(&row);
            if (clock.due())
                co_await clock.yield();
        }
        co_return rows;
    }
    const std::vector<uint8_t> passed = co_await matchRows(*matcher, *filter, ctx, [](size_t) {});
    for (size_t n = 0; n < ctx.rows.size(); ++n) {
        if (passed[n])
            rows.push_back(&ctx.rows[n]);
    }
    co_return rows;
}

// A pure formula's cells on several threads, each with its own fill (its own parsed
// formula); false, with nothing written, when the rows are better filled one by one: a
// source that is not a pure formula or constant, few rows, or an updated column that some
// row lacks (the row-by-row path fails there, after the rows before it).
QCoro::Task<bool> fillRowsInParallel(
    FillRun &run, const CellFill &fill, std::span<TableRow *const> rows)
{
    const size_t workers = parallelWorkersFor(rows.size());
    if (workers <= 1 || !fill.pure())
        co_return false;
    if (!run.target.append) {
        for (const TableRow *row : rows) {
            if (run.target.index >= row->values.size())
                co_return false;
        }
    }
    // A worker makes its own fill on its first range, so that the small blocks of its tree
    // and variables, whose references every row counts, share no cache line with another
    // worker's (see matchRows).
    std::vector<std::unique_ptr<CellFill>> fills(workers);
    size_t reported = 0;
    co_await forEachRowRange(
        rows.size(), workers,
        [&](size_t worker, size_t begin, size_t end) {
            if (!fills[worker]) {
                fills[worker] = std::make_unique<CellFill>(
                    run.column, SourceExpression::prepare(run.column), run.ctx, run.budget);
            }
            CellFill &own = *fills[worker];
            for (size_t n = begin; n < end; ++n) {
                if (n + 1 < end)
                    prefetchRow(*rows[n + 1]);
                run.target.write(*rows[n], own.computedValue(*rows[n]));
            }
        },
        [&](size_t done) {
            run.countRows(done - reported);
            run.reporter.refresh();
            reported = done;
            run.ctx.throwIfStopped();
        });
    for (const std::unique_ptr<CellFill> &own : fills) {
        if (own)
            own->settle();
    }
    co_return true;
}

// The rows' cells, chunk by chunk: each row's cell is written, then an AI source fills the
// chunk's cells with one request (text) or a few at a time (images).
QCoro::Task<void> fillRows(
    FillRun &run, CellFill &fill, std::span<TableRow *const> rows, YieldClock &clock)
{
    const ValueSource source = fill.source();
    const bool aiSource = isAiSource(source);
    for (const std::span<TableRow *const> chunk : partition(rows, chunkSize)) {
        for (size_t i = 0; i < chunk.size(); ++i) {
            TableRow *row = chunk[i];
            // The next row to fill, in this chunk or the next one.
            TableRow *const *next = chunk.data() + i + 1;
            if (next < rows.data() + rows.size())
                prefetchRow(**next);
            // A coroutine frame per row would cost more than most formulas, so only a row
            // that waits for a request is awaited; its request is answered, and its wait
            // over, before the next row.
            if (fill.sendsRequests()) {
                run.ctx.throwIfStopped();
                Value value = co_await fill.value(*row);
                run.target.write(*row, std::move(value));
            } else {
                run.target.write(*row, fill.computedValue(*row));
            }
            if (!aiSource) {
                run.countRows(1);
                run.reporter.refresh();
            }
            if (clock.due()) {
                co_await clock.yield();
                run.ctx.throwIfStopped();
            }
        }
        if (source == ValueSource::aiImage)
            co_await fillImages(run, *run.column.imagen, chunk);
        else if (source == ValueSource::aiText)
            co_await fillText(run, *run.column.autofill, chunk);
    }
}

} // namespace

QCoro::Task<void> createOrUpdate(const TableColumn &column, PageContext &context, bool append,
    RuntimeContext &ctx, StageReporter &reporter, const FilterCondition *filter)
{
    co_await createOrUpdate(
        column, context, append, ctx, reporter, filter, RunLimits::current().stageTextUnits);
}

QCoro::Task<void> createOrUpdate(const TableColumn &column, PageContext &context, bool append,
    RuntimeContext &ctx, StageReporter &reporter, const FilterCondition *filter, int64_t textUnits)
{
    // Everything that can fail is checked and prepared before the column map changes, so a
    // failed stage never leaves the map and the rows out of step.
    FillRun run { context, ctx, reporter, column, targetFor(column, append, ctx), 0, 0, {}, false };
    SourceExpression expression = SourceExpression::prepare(column);
    if (isAiSource(expression.source()))
        checkAiService(ctx);
    std::optional<FilterMatcher> matcher;
    if (filter)
        matcher.emplace(*filter, ctx);

    StageTextBudget budget(textUnits);
    run.budget = &budget;

    if (append)
        run.target.index = addColumn(ctx, column);
    CellFill fill(column, std::move(expression), ctx, &budget);

    YieldClock clock;
    const std::vector<TableRow *> rows
        = co_await chooseRows(ctx, matcher ? &*matcher : nullptr, filter, clock);
    run.total = double(rows.size());
    try {
        if (!co_await fillRowsInParallel(run, fill, rows)) {
            co_await fillRows(run, fill, rows, clock);
            fill.settle();
        }
    } catch (...) {
        // A failure part-way (a web-hook or AI prompt that cannot be filled for a row, text
        // past the stage's budget) or a stop ends the stage; an added column is taken out again so
        // every row keeps one cell per column of the map.
        if (append)
            removeAddedColumn(ctx, column.id, run.target.index);
        throw;
    }
    fill.close();
}

} // namespace plenwick
