#include "pipeline/stages/group_table.h"

#include "pipeline/contracts/parallel_rows.h"
#include "pipeline/contracts/run_error.h"
#include "pipeline/contracts/yield_clock.h"
#include "pipeline/stages/keep_rows.h"
#include "pipeline/stages/row_prefetch.h"
#include "platform/parallel_ranges.h"

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

const ColumnEntry &columnEntry(const ColumnMap &columnMap, const QString &id)
{
    const ColumnEntry *entry = columnMap.find(id);
    if (!entry)
        throw RunError(u"no column with the id "_s + id);
    return *entry;
}

} // namespace

GroupTable::GroupTable(RuntimeContext &ctx, QStringList byColumns) :
    m_ctx(ctx), m_byColumns(std::move(byColumns))
{
    m_indexes.reserve(size_t(m_byColumns.size()));
    for (const QString &id : m_byColumns)
        m_indexes.push_back(columnEntry(m_ctx.columnMap, id).index);
}

void GroupTable::prepareAggregates(const std::vector<AggColumn> &aggs)
{
    ColumnMap columnMap;
    for (size_t i = 0; i < m_indexes.size(); ++i) {
        const QString &id = m_byColumns[qsizetype(i)];
        columnMap.set(id, ColumnEntry { int64_t(i), m_ctx.columnMap.find(id)->column });
    }
    m_aggregates.reserve(aggs.size());
    for (const AggColumn &agg : aggs) {
        const ColumnEntry &source = columnEntry(m_ctx.columnMap, agg.sourceId);
        m_aggregates.emplace_back(agg.op, source.index);
        const int64_t index = columnMap.size();
        columnMap.set(agg.id,
            ColumnEntry { index,
                std::make_shared<TableColumn>(
                    agg.name, groupResultType(agg.op, source.column->type), agg.id) });
    }
    m_columnMap = std::move(columnMap);
}

QCoro::Task<void> GroupTable::group()
{
    m_groups = co_await plenwick::group(m_ctx.rows, m_indexes);
}

void GroupTable::keepFirstRows(size_t limit)
{
    size_t kept = 0;
    for (size_t g = 0; g < m_groups.size(); ++g)
        kept += std::min(limit, m_groups.rows(g).size());
    m_layout.reserve(kept);
    for (size_t g = 0; g < m_groups.size(); ++g) {
        const std::span<const uint32_t> rows = m_groups.rows(g);
        m_layout.insert(m_layout.end(), rows.begin(), rows.begin() + std::min(limit, rows.size()));
    }
}

QCoro::Task<void> GroupTable::expand(size_t extraRows, int64_t allowedRows)
{
    const size_t tableSize = m_ctx.rows.size();
    const size_t cellCount = size_t(m_ctx.columnMap.size());
    // A hand-made document may ask for any count: the rows it would make are weighed before
    // any is made, the product compared without overflow. A count past the limit fails even
    // on an empty table, since no table could take it.
    const size_t allowed = size_t(std::max<int64_t>(allowedRows, 0));
    if (extraRows > 0 && (extraRows > allowed || m_groups.size() > allowed / extraRows))
        throw RunLimitError(u"expanding %1 groups by %2 rows each would add more than %3 rows"_s
                                .arg(m_groups.size())
                                .arg(extraRows)
                                .arg(allowed));
    m_layout.reserve(tableSize + m_groups.size() * extraRows);
    m_newRows.reserve(m_groups.size() * extraRows);
    YieldClock clock;
    for (size_t g = 0; g < m_groups.size(); ++g) {
        const std::span<const uint32_t> rows = m_groups.rows(g);
        m_layout.insert(m_layout.end(), rows.begin(), rows.end());
        if (extraRows == 0)
            continue;
        // Empty texts, with the group's value in each group-by column.
        ValueList values(cellCount, Value(u""_s));
        for (const int64_t index : m_indexes) {
            if (size_t(index) < cellCount)
                values[size_t(index)] = rowCell(m_ctx.rows[m_groups.firstRow(g)], index);
        }
        for (size_t i = 0; i < extraRows; ++i) {
            m_layout.push_back(tableSize + m_newRows.size());
            m_newRows.emplace_back(values);
        }
        if (clock.due())
            co_await clock.yield();
    }
}

QCoro::Task<void> GroupTable::aggregate()
{
    const bool pure = std::all_of(m_aggregates.begin(), m_aggregates.end(),
        [](const GroupAggregate &aggregate) { return aggregate.pure(); });
    if (const size_t workers = parallelWorkersFor(m_ctx.rows.size());
        pure && workers > 1 && m_groups.size() > 1) {
        co_await aggregateInPartitions(workers);
        co_return;
    }
    // Each source column's cells are gathered once per group, in one pass over the group's
    // rows, and shared by the aggregates that read that column.
    std::vector<int64_t> sources;
    std::vector<size_t> sourceOf; // aggregate -> position in `sources`
    sourceOf.reserve(m_aggregates.size());
    for (const GroupAggregate &aggregate : m_aggregates) {
        const auto found = std::find(sources.begin(), sources.end(), aggregate.sourceIndex());
        sourceOf.push_back(size_t(found - sources.begin()));
        if (found == sources.end())
            sources.push_back(aggregate.sourceIndex());
    }
    m_newRows.reserve(m_groups.size());
    YieldClock clock;
    std::vector<ValueList> cells(sources.size());
    std::vector<Value> lists(sources.size());
    for (size_t g = 0; g < m_groups.size(); ++g) {
        const std::span<const uint32_t> groupRows = m_groups.rows(g);
        for (ValueList &list : cells) {
            list.clear();
            list.reserve(groupRows.size());
        }
        for (size_t i = 0; i < groupRows.size(); ++i) {
            if (i + 1 < groupRows.size())
                prefetchRow(m_ctx.rows[groupRows[i + 1]]);
            const TableRow &tableRow = m_ctx.rows[groupRows[i]];
            for (size_t s = 0; s < sources.size(); ++s)
                cells[s].push_back(rowCell(tableRow, sources[s]));
            // A big group takes a while: turns within it too, not only between groups.
            if (i % 1024 == 1023 && clock.due())
                co_await clock.yield();
        }
        for (size_t s = 0; s < sources.size(); ++s)
            lists[s] = Value::list(std::move(cells[s]));

        ValueList values;
        values.reserve(m_indexes.size() + m_aggregates.size());
        for (const int64_t index : m_indexes)
            values.push_back(rowCell(m_ctx.rows[m_groups.firstRow(g)], index));
        for (size_t a = 0; a < m_aggregates.size(); ++a) {
            values.push_back(m_aggregates[a].value(lists[sourceOf[a]]));
            if (clock.due())
                co_await clock.yield();
        }
        m_newRows.emplace_back(std::move(values));
        if (clock.due())
            co_await clock.yield();
    }
}

namespace {

// The source columns the aggregates read, each once, and which one each aggregate reads.
struct AggregateSources {
    std::vector<int64_t> indexes;
    std::vector<size_t> sourceOf; // aggregate -> position in `indexes`

    explicit AggregateSources(const std::vector<GroupAggregate> &aggregates)
    {
        sourceOf.reserve(aggregates.size());
        for (const GroupAggregate &aggregate : aggregates) {
            const auto found = std::find(indexes.begin(), indexes.end(), aggregate.sourceIndex());
            sourceOf.push_back(size_t(found - indexes.begin()));
            if (found == indexes.end())
                indexes.push_back(aggregate.sourceIndex());
        }
    }
};

// Consecutive ranges of groups, at most `parts`, of about equal rows each: a few big
// groups would leave most threads idle if each took as many groups.
std::vector<IndexRange> groupRanges(const RowGroups &groups, size_t parts)
{
    size_t total = 0;
    for (size_t g = 0; g < groups.size(); ++g)
        total += groups.rows(g).size();
    std::vector<IndexRange> ranges;
    size_t begin = 0;
    size_t done = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        done += groups.rows(g).size();
        if (done * parts >= total * (ranges.size() + 1) && ranges.size() + 1 < parts) {
            ranges.push_back({ qsizetype(begin), qsizetype(g + 1) });
            begin = g + 1;
        }
    }
    if (begin < groups.size())
        ranges.push_back({ qsizetype(begin), qsizetype(groups.size()) });
    return ranges;
}

} // namespace

QCoro::Task<void> GroupTable::aggregateInPartitions(size_t workers)
{
    const AggregateSources sources(m_aggregates);
    const std::vector<IndexRange> ranges = groupRanges(m_groups, workers);
    // Aggregates keep argument lists and variables between calls: each range has its own,
    // made here, since the function registry is read on this thread only.
    std::vector<std::vector<GroupAggregate>> aggregates(ranges.size());
    for (std::vector<GroupAggregate> &own : aggregates) {
        own.reserve(m_aggregates.size());
        for (const GroupAggregate &aggregate : m_aggregates)
            own.emplace_back(aggregate.op(), aggregate.sourceIndex());
    }
    // Each range writes its groups' rows in place, so nothing is joined afterwards.
    m_newRows.resize(m_groups.size());
    std::function<void(size_t)> task = [&](size_t r) {
        std::vector<ValueList> cells(sources.indexes.size());
        std::vector<Value> lists(sources.indexes.size());
        for (qsizetype g = ranges[r].begin; g < ranges[r].end; ++g) {
            const std::span<const uint32_t> groupRows = m_groups.rows(size_t(g));
            for (ValueList &list : cells) {
                list.clear();
                list.reserve(groupRows.size());
            }
            for (size_t i = 0; i < groupRows.size(); ++i) {
                if (i + 1 < groupRows.size())
                    prefetchRow(m_ctx.rows[groupRows[i + 1]]);
                const TableRow &tableRow = m_ctx.rows[groupRows[i]];
                for (size_t s = 0; s < sources.indexes.size(); ++s)
                    cells[s].push_back(rowCell(tableRow, sources.indexes[s]));
            }
            for (size_t s = 0; s < sources.indexes.size(); ++s)
                lists[s] = Value::list(std::move(cells[s]));
            ValueList values;
            values.reserve(m_indexes.size() + m_aggregates.size());
            for (const int64_t index : m_indexes)
                values.push_back(rowCell(m_ctx.rows[m_groups.firstRow(size_t(g))], index));
            for (size_t a = 0; a < aggregates[r].size(); ++a)
                values.push_back(aggregates[r][a].value(lists[sources.sourceOf[a]]));
            m_newRows[size_t(g)] = TableRow(std::move(values));
        }
        // What the range's aggregates still hold of its lists goes on this thread too.
        aggregates[r].clear();
    };
    // A range stops at its first throw; the lowest range's is rethrown, which is the first
    // failing group in order, as on one thread.
    co_await awaitTasks(ranges.size(), std::move(task));
}

QCoro::Task<void> GroupTable::replaceTable()
{
    std::vector<TableRow> before = std::move(m_ctx.rows);
    co_await installNewTable(before);
    // What the new table did not take is freed behind the run.
    co_await freeBehind(std::move(before));
}

QCoro::Task<MainRows> GroupTable::replaceTableKeepingRows()
{
    MainRows before { std::move(m_ctx.rows), {} };
    if (!m_columnMap) {
        before.lent.reserve(m_layout.size());
        for (const size_t position : m_layout)
            before.lent.push_back(position < before.rows.size() ? position : MainRows::notLent);
    }
    co_await installNewTable(before.rows);
    co_return before;
}

QCoro::Task<void> GroupTable::installNewTable(std::vector<TableRow> &before)
{
    // The new table is laid out: the groups' lists go before its rows are made beside the
    // old ones.
    m_groups = RowGroups();
    if (m_columnMap) {
        m_ctx.columnMap = std::move(*m_columnMap);
        m_ctx.extraHeaders.clear(); // the new rows carry no unmapped file cells
        m_ctx.rows = std::move(m_newRows);
        co_return;
    }
    // The kept rows move over as they are, AI context and unmapped cells included. Each
    // position is listed once, so every row moves to a place of its own: a big table's
    // rows move on several threads, and the window is not held meanwhile.
    std::vector<TableRow> rows = co_await madeOnWorker<TableRow>(m_layout.size());
    const size_t tableSize = before.size();
    const std::function<void(size_t, size_t, size_t)> move = [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const size_t position = m_layout[i];
            rows[i] = position < tableSize ? std::move(before[position])
                                           : std::move(m_newRows[position - tableSize]);
        }
    };
    if (const size_t workers = parallelWorkersFor(rows.size()); workers > 1) {
        const std::function<void(size_t)> afterBatch = [](size_t) {};
        co_await forEachRowRange(rows.size(), workers, move, afterBatch);
    } else {
        move(0, 0, rows.size());
    }
    m_ctx.rows = std::move(rows);
}

} // namespace plenwick
