#pragma once

#include "pipeline/model/table_row.h"

#include <QCoro/QCoroTask>
#include <cstdint>
#include <span>
#include <vector>

namespace plenwick {

// The row's cell at `index`; none past the end of a row that is shorter than the table.
inline const Value &rowCell(const TableRow &row, int64_t index)
{
    static const Value none;
    return size_t(index) < row.values.size() ? row.values[size_t(index)] : none;
}

// The groups of a table: rows whose cells at the group-by indexes are equal keys
// (groupKeyEquals) form one group. Groups come in the order of their first rows, and each
// group's rows keep their table order. Rows are named by their positions in the table, so
// the groups share the table's rows rather than copying them; the positions are 32 bits
// wide, which halves what grouping a big table takes beside it (a table to group has fewer
// than UINT32_MAX rows, see group()).
class RowGroups {
public:
    size_t size() const { return m_firstRows.size(); }
    bool empty() const { return m_firstRows.empty(); }
    // The row that opened the group; its group-by cells are the group's values.
    size_t firstRow(size_t group) const { return m_firstRows[group]; }
    // The positions of the group's rows, in table order.
    std::span<const uint32_t> rows(size_t group) const
    {
        return std::span(m_order).subspan(
            m_offsets[group], m_offsets[group + 1] - m_offsets[group]);
    }

private:
    friend QCoro::Task<RowGroups> group(
        const std::vector<TableRow> &rows, const std::vector<int64_t> &indexes);
    friend QCoro::Task<RowGroups> groupOnWorkers(
        const std::vector<TableRow> &rows, const std::vector<int64_t> &indexes, size_t workers);

    std::vector<uint32_t> m_firstRows;
    std::vector<uint32_t> m_offsets; // group g's rows are m_order[m_offsets[g], m_offsets[g + 1])
    std::vector<uint32_t> m_order;
};

// Groups `rows` by their cells at `indexes` (each a valid cell index), each row's key
// hashed once: a small table in one pass on this thread, a big one on the workers (the
// same groups). With no indexes every row falls into one group. The rows must stay
// unchanged while the task runs; it yields to the event loop now and then. Throws RunError
// for a table of UINT32_MAX rows or more, whose positions the groups could not name.
QCoro::Task<RowGroups> group(
    const std::vector<TableRow> &rows, const std::vector<int64_t> &indexes);

} // namespace plenwick
