#include "pipeline/stages/group_rows.h"

#include "pipeline/contracts/parallel_rows.h"
#include "pipeline/contracts/yield_clock.h"
#include "pipeline/stages/group_key.h"
#include "pipeline/stages/row_prefetch.h"

#include <algorithm>
#include <utility>

namespace plenwick {

namespace {

// The groups found so far, keyed by their group-by cells: open addressing with linear
// probing over one flat array of (hash, group) slots. A lookup touches one slot run and
// compares cells only on a full hash match, so a table with many groups does not pay a
// cache miss per hop as a node-based map would.
class GroupIndex {
public:
    static constexpr size_t none = SIZE_MAX;

    // The group whose key `same` recognises among those with `hash`; or, when there is none,
    // `fresh`, which is added under `hash`.
    template <class Same> size_t findOrAdd(size_t hash, size_t fresh, Same same)
    {
        if ((m_used + 1) * 2 > m_slots.size())
            grow();
        for (size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            Slot &slot = m_slots[at];
            if (slot.group == none) {
                slot = { hash, fresh };
                ++m_used;
                return fresh;
            }
            if (slot.hash == hash && same(slot.group))
                return slot.group;
        }
    }

private:
    struct Slot {
        size_t hash = 0;
        size_t group = none;
    };

    void grow()
    {
        std::vector<Slot> old
            = std::exchange(m_slots, std::vector<Slot>(std::max<size_t>(16, m_slots.size() * 2)));
        m_mask = m_slots.size() - 1;
        for (const Slot &slot : old) {
            if (slot.group == none)
                continue;
            size_t at = slot.hash & m_mask;
            while (m_slots[at].group != none)
                at = (at + 1) & m_mask;
            m_slots[at] = slot;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_used = 0;
};

size_t rowKeyHash(const TableRow &row, const std::vector<int64_t> &indexes)
{
    size_t hash = 0;
    for (const int64_t index : indexes)
        hash = hash * 31 + groupKeyHash(rowCell(row, index));
    // Spread the bits, since the slot is taken from the low ones.
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    return hash;
}

bool sameKey(const TableRow &a, const TableRow &b, const std::vector<int64_t> &indexes)
{
    for (const int64_t index : indexes) {
        if (!groupKeyEquals(rowCell(a, index), rowCell(b, index)))
            return false;
    }
    return true;
}

} // namespace

QCoro::Task<RowGroups> group(const std::vector<TableRow> &rows, const std::vector<int64_t> &indexes)
{
    RowGroups groups;
    GroupIndex index;
    std::vector<size_t> groupOfRow(rows.size());
    std::vector<size_t> counts;
    // The keys' hashes depend on each row alone, so a big table has them made on several
    // threads first; the groups are then found in table order as before.
    std::vector<size_t> hashes;
    if (const size_t workers = parallelWorkersFor(rows.size()); workers > 1) {
        hashes.resize(rows.size());
        co_await forEachRowRange(
            rows.size(), workers,
            [&](size_t, size_t begin, size_t end) {
                for (size_t row = begin; row < end; ++row)
                    hashes[row] = rowKeyHash(rows[row], indexes);
            },
            [](size_t) {});
    }
    YieldClock clock;
    for (size_t row = 0; row < rows.size(); ++row) {
        if (row + 1 < rows.size())
            prefetchRow(rows[row + 1]);
        const size_t fresh = groups.m_firstRows.size();
        const size_t hash = hashes.empty() ? rowKeyHash(rows[row], indexes) : hashes[row];
        const size_t found = index.findOrAdd(hash, fresh, [&](size_t group) {
            return sameKey(rows[groups.m_firstRows[group]], rows[row], indexes);
        });
        if (found == fresh) {
            groups.m_firstRows.push_back(row);
            counts.push_back(0);
        }
        groupOfRow[row] = found;
        ++counts[found];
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
