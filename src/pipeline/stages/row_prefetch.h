#pragma once

#include "pipeline/model/table_row.h"

#include <cstddef>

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

} // namespace plenwick
