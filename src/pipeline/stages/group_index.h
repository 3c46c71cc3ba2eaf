#pragma once

#include "pipeline/model/table_row.h"
#include "pipeline/stages/group_key.h"
#include "pipeline/stages/group_rows.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace plenwick {

// What grouping a table on one thread and on several share.

// The groups found so far, keyed by their group-by cells: open addressing with linear
// probing over one flat array of (hash, group) slots. A lookup touches one slot run and
// compares cells only on a hash match, so a table with many groups does not pay a cache
// miss per hop as a node-based map would. A slot is 8 bytes: the hash's low 32 bits (which
// also place it, however big the array grows) and a 32-bit group number, as a table to
// group has fewer than UINT32_MAX rows.
class GroupIndex {
public:
    // The group whose key `same` recognises among those with `hash`; or, when there is none,
    // `fresh`, which is added under `hash`.
    template <class Same> size_t findOrAdd(size_t hash, size_t fresh, Same same)
    {
        if ((m_used + 1) * 2 > m_slots.size())
            grow();
        const auto low = uint32_t(hash);
        for (size_t at = low & m_mask;; at = (at + 1) & m_mask) {
            Slot &slot = m_slots[at];
            if (slot.group == emptySlot) {
                slot = { low, uint32_t(fresh) };
                ++m_used;
                return fresh;
            }
            if (slot.hash == low && same(size_t(slot.group)))
                return slot.group;
        }
    }

private:
    static constexpr uint32_t emptySlot = UINT32_MAX;
    struct Slot {
        uint32_t hash = 0;
        uint32_t group = emptySlot;
    };

    void grow()
    {
        std::vector<Slot> old
            = std::exchange(m_slots, std::vector<Slot>(std::max<size_t>(16, m_slots.size() * 2)));
        m_mask = m_slots.size() - 1;
        for (const Slot &slot : old) {
            if (slot.group == emptySlot)
                continue;
            size_t at = slot.hash & m_mask;
            while (m_slots[at].group != emptySlot)
                at = (at + 1) & m_mask;
            m_slots[at] = slot;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_used = 0;
};

inline size_t rowKeyHash(const TableRow &row, const std::vector<int64_t> &indexes)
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

inline bool sameKey(const TableRow &a, const TableRow &b, const std::vector<int64_t> &indexes)
{
    for (const int64_t index : indexes) {
        if (!groupKeyEquals(rowCell(a, index), rowCell(b, index)))
            return false;
    }
    return true;
}

// group() on `workers` threads (at least two) for a table of fewer than UINT32_MAX rows:
// the same groups in the same order.
QCoro::Task<RowGroups> groupOnWorkers(
    const std::vector<TableRow> &rows, const std::vector<int64_t> &indexes, size_t workers);

} // namespace plenwick
