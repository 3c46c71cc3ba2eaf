#include "pipeline/stages/group_rows.h"

#include "pipeline/engine/yield_clock.h"
#include "pipeline/stages/group_key.h"

#include <unordered_map>

namespace plenwick {

namespace {

// The hash map's keys are row positions: a group is keyed by its first row, and a row is
// looked up by its own position, so no key is ever copied out of the table.
struct RowKeyHash
{
    const std::vector<TableRow> *rows;
    const std::vector<int64_t> *indexes;

    size_t operator()(size_t row) const
    {
        size_t hash = 0;
        const ValueList &values = (*rows)[row].values;
        for (const int64_t index : *indexes)
            hash = hash * 31 + groupKeyHash(values[size_t(index)]);
        return hash;
    }
};

struct RowKeyEqual
{
    const std::vector<TableRow> *rows;
    const std::vector<int64_t> *indexes;

    bool operator()(size_t a, size_t b) const
    {
        const ValueList &left = (*rows)[a].values;
        const ValueList &right = (*rows)[b].values;
        for (const int64_t index : *indexes) {
            if (!groupKeyEquals(left[size_t(index)], right[size_t(index)]))
                return false;
        }
        return true;
    }
};

} // namespace

QCoro::Task<RowGroups> group(const std::vector<TableRow> &rows, const std::vector<int64_t> &indexes)
{
    RowGroups groups;
    std::unordered_map<size_t, size_t, RowKeyHash, RowKeyEqual> groupOfKey(
        0, RowKeyHash { &rows, &indexes }, RowKeyEqual { &rows, &indexes });
    std::vector<size_t> groupOfRow(rows.size());
    std::vector<size_t> counts;
    YieldClock clock;
    for (size_t row = 0; row < rows.size(); ++row) {
        const auto [found, added] = groupOfKey.try_emplace(row, groups.m_firstRows.size());
        if (added) {
            groups.m_firstRows.push_back(row);
            counts.push_back(0);
        }
        groupOfRow[row] = found->second;
        ++counts[found->second];
        if (clock.due())
            co_await clock.yield();
    }

    // Lay the rows out group after group, each group in table order.
    groups.m_offsets.resize(counts.size() + 1);
    for (size_t g = 0; g < counts.size(); ++g)
        groups.m_offsets[g + 1] = groups.m_offsets[g] + counts[g];
    std::vector<size_t> next(groups.m_offsets.begin(), groups.m_offsets.end() - 1);
    groups.m_order.resize(rows.size());
    for (size_t row = 0; row < rows.size(); ++row)
        groups.m_order[next[groupOfRow[row]]++] = row;
    co_return groups;
}

} // namespace plenwick
