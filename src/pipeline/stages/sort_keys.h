#pragma once

#include "core/value.h"
#include "pipeline/model/enums.h"
#include "pipeline/stages/sort_by.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace plenwick {

class RuntimeContext;
struct TableRow;

// How two rows stand on one sort key.
enum class KeyOrder {
    first, // the first row comes first
    second, // the second row comes first
    same, // equal on this key: the next key decides
    equal, // both cells are none: the rows are equal, later keys are not consulted
};

// The typed keys of one sort key for every row, converted once before sorting by the
// column's type in the run (dates to instants, numbers to doubles, texts to texts), so
// comparing never converts. The order on a key is none first, then the converted values
// in the key's direction, then the cells that did not convert; it is a strict weak
// ordering for any input (NaN equals NaN and follows every number).
class SortKeys {
public:
    SortKeys(const SortBy &by, const RuntimeContext &ctx);

    // Converts the key's cell of the next row; call once per row, in row order.
    void add(const TableRow &row) { set(m_added++, row); }
    // Converts the key's cell of the row at `index`, below the run's row count. Rows of
    // different indexes may be set on different threads at once.
    void set(size_t index, const TableRow &row);

    // Throws RunError with an empty text when the key's column is not in the run.
    KeyOrder compare(size_t a, size_t b) const;

private:
    enum class State : uint8_t { none, converted, failed };

    // One row's key is its state and, when converted, the entry of the column type's list
    // at the row's position; the other lists stay empty, so a key takes little memory.
    void convert(size_t index, const Value &cell);
    // <0, 0, >0 in ascending order; both rows converted.
    int compareConverted(size_t a, size_t b) const;

    size_t m_added = 0;
    bool m_present = false;
    bool m_ascending = true;
    size_t m_cellIndex = 0;
    ColumnType m_type = ColumnType::text;
    std::vector<State> m_states;
    std::vector<double> m_numbers; // number columns
    std::vector<int64_t> m_instants; // date columns: microseconds since the epoch
    std::vector<Value> m_texts; // text columns
};

} // namespace plenwick
