#pragma once

#include <QCoro/QCoroTask>
#include <cstddef>
#include <vector>

namespace plenwick {

class RuntimeContext;
struct TableRow;

// Keeps the rows of ctx.rows at `kept` (ascending indexes) in their order and lets the
// others go, with turns for the event loop.
//
// A big table that loses a good part of its rows is compacted as well: otherwise its kept
// rows, spread over the memory of the whole table, would each hold on to the pages around
// them, and the freed memory between them, in pieces of a few hundred bytes, could serve
// none of the big blocks that the run's later stages and outputs take. So the table goes
// in slices: the kept rows of a slice are copied into new memory on the workers (see
// TableRow::relocated), then every old row of the slice is freed, whose memory, a whole
// run now, takes the copies of the next slices; what is left over goes back to the system.
QCoro::Task<void> keepRows(RuntimeContext &ctx, const std::vector<size_t> &kept);

// Frees rows [begin, end) of `rows`, leaving them empty: a big range on a worker, awaited
// through the event loop; a small one on this thread.
QCoro::Task<void> freeRows(std::vector<TableRow> &rows, size_t begin, size_t end);

// Frees every row of a whole table, leaving them empty: a big table on the workers, each
// freeing a stretch of its own, awaited through the event loop; a small one on this thread.
QCoro::Task<void> freeTable(std::vector<TableRow> &rows);

} // namespace plenwick
