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
// Where at most half of the rows stay and there is more than one worker, each old slice
// is freed behind the run instead (see freeBehind), one at a time, while the next one is
// copied; the last one while the stages after this one run.
QCoro::Task<void> keepRows(RuntimeContext &ctx, const std::vector<size_t> &kept);

// Frees rows [begin, end) of `rows`, leaving them empty: a big range on a worker, awaited
// through the event loop; a small one on this thread.
QCoro::Task<void> freeRows(std::vector<TableRow> &rows, size_t begin, size_t end);

// Lets go of a table's rows behind the run: with more than one worker for them, a thread of
// the pool behind the run frees them while the run goes on, without being awaited; freeing a
// big table takes longer than most stages, and nothing after it waits for its memory. With
// one worker (one thread, or a small table), as freeRows does.
QCoro::Task<void> freeBehind(std::vector<TableRow> rows);

// Waits for what is being freed behind the run (see freeBehind, keepRows): for tests and
// benchmarks that look at memory.
void waitForFreesBehind();

} // namespace plenwick
