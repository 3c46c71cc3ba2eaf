#pragma once

#include "pipeline/model/main_rows.h"
#include "pipeline/model/runtime_context.h"
#include "pipeline/stages/group_agg_column.h"
#include "pipeline/stages/group_aggregate.h"
#include "pipeline/stages/group_rows.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <optional>
#include <vector>

namespace plenwick {

// One execution of a group stage on a run's table. Every step before replaceTable() only
// reads the table and builds the new one aside, so a failure on the way (a missing column,
// an aggregate function that throws) leaves the run's table as it was.
class GroupTable {
public:
    // Looks up the group-by columns; throws RunError for an id not in the column map.
    GroupTable(RuntimeContext &ctx, QStringList byColumns);

    // Aggregation: looks up the sources and functions of `aggs`; throws RunError for a
    // source not in the column map or a function not registered.
    void prepareAggregates(const std::vector<AggColumn> &aggs);

    QCoro::Task<void> group();

    // The new table by mode, after group().
    void keepFirstRows(size_t limit);
    // Fails with RunLimitError, before making a row, when `count` rows after each group
    // would come to more than `allowedRows` new rows.
    QCoro::Task<void> expand(size_t count, int64_t allowedRows);
    QCoro::Task<void> aggregate();

    // Puts the new table in place of the run's table.
    QCoro::Task<void> replaceTable();
    // The same, handing the run's rows back as they were: the rows the new table keeps are
    // lent to it.
    QCoro::Task<MainRows> replaceTableKeepingRows();

private:
    // aggregate() for a big table of several groups whose aggregates are all pure: the
    // groups in ranges of about equal rows, each range on a thread of its own.
    QCoro::Task<void> aggregateInPartitions(size_t workers);

    // Puts the new table in place; `before` holds the run's rows, out of which the new
    // table moves the rows it keeps.
    QCoro::Task<void> installNewTable(std::vector<TableRow> &before);

    RuntimeContext &m_ctx;
    QStringList m_byColumns;
    std::vector<int64_t> m_indexes; // cell indexes of the group-by columns, in their order
    RowGroups m_groups;
    std::vector<GroupAggregate> m_aggregates;
    // topn and expand keep the table's rows: the new table lists positions, a position
    // from the table's size on naming one of the new rows.
    std::vector<size_t> m_layout;
    std::vector<TableRow> m_newRows;
    std::optional<ColumnMap> m_columnMap; // aggregation replaces the columns
};

} // namespace plenwick
