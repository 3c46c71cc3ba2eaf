#pragma once

#include "pipeline/model/table_row.h"

#include <cstddef>
#include <vector>

namespace plenwick {

// Asks the processor to start loading a row's cells while the current row is worked on.
// A long table's rows sit all over the heap (more so once sorted), so a row loop otherwise
// waits on memory for each row's first cell.
inline void prefetchRow(const TableRow &row)
{
#if defined(__GNUC__) || defined(__clang__)
    constexpr size_t line = 64;
    constexpr size_t maxLines = 8;
    const char *cells = reinterpret_cast<const char *>(row.values.data());
    const size_t bytes = row.values.size() * sizeof(Value);
    for (size_t at = 0; at < bytes && at < maxLines * line; at += line)
        __builtin_prefetch(cells + at);
#else
    (void)row;
#endif
}

// The same for the boxes of a row's cells (its texts), once its cells are in.
inline void prefetchRowBoxes(const TableRow &row)
{
    for (const Value &value : row.values)
        value.prefetchBox();
}

// For a loop that copies or frees rows, which touches every cell's box too: at the loop's
// n-th row of `count`, asks for the cells of the row some rows on and for the boxes of one
// fewer rows on, whose cells have arrived by then. `rowAt(i)` is the loop's i-th row.
template <class RowAt> void prefetchAhead(size_t n, size_t count, RowAt rowAt)
{
    constexpr size_t cellsAhead = 16;
    constexpr size_t boxesAhead = 8;
    if (n + cellsAhead < count)
        prefetchRow(rowAt(n + cellsAhead));
    if (n + boxesAhead < count)
        prefetchRowBoxes(rowAt(n + boxesAhead));
}

// The same for a loop over rows[n] up to rows[end].
inline void prefetchAhead(const std::vector<TableRow> &rows, size_t n, size_t end)
{
    prefetchAhead(n, end, [&rows](size_t i) -> const TableRow & { return rows[i]; });
}

} // namespace plenwick
