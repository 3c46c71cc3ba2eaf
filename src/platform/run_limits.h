#pragma once

#include <QString>
#include <cstdint>

namespace plenwick {

// How much one run may make of what its input asks for, beyond what the input itself holds.
// A file, a document or a server can ask for far more than it sends (a cell far out in an
// empty sheet, a count of copies, a formula that repeats a text): past these a run stops
// with a short error instead of taking the machine's memory.
struct RunLimits {
    // Cells of unmapped file columns carried over all rows (each position of every kept
    // row that no input column maps counts, empty or not).
    int64_t unmappedCells = 50'000'000;
    // Rows a group stage may add ("expand": a count of rows after each group): ten for every
    // row of a table of a million rows, some 2.5 GB of new rows of five cells. The count
    // comes from one number of the document, however small the table.
    int64_t expandRows = 10'000'000;
    // UTF-16 code units of text a stage's formulas may make over the whole table (1 GiB).
    int64_t stageTextUnits = int64_t(1) << 29;

    // The limits in force: the ones above, each lowered where the environment variable
    // PLENWICK_RUN_LIMITS names it ("unmappedCells=1000,expandRows=50"), so that tests can
    // reach the edges with small inputs. A limit is never raised that way; a name or value
    // that does not read is ignored.
    static const RunLimits &current();

    // The limits read from a text of the form above, over the defaults.
    static RunLimits parsed(const QString &text);
};

} // namespace plenwick
