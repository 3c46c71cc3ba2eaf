#pragma once

#include "core/value.h"
#include "pipeline/model/slim_vector.h"
#include "pipeline/model/spreadsheet_cell.h"

#include <cstdint>
#include <optional>

namespace plenwick {

// An unmapped input cell carried to the output files: a workbook cell (kind 1) or a plain
// value from a text file (kind 2).
//
// A row's cells may end in a long run of one empty cell (a sheet whose used range reaches
// far to the right, a line of a text file with thousands of empty fields): that run is held
// as its cell once, with `repeat` the number of positions it stands for, so a row costs what
// the file holds. The writers read the run as that many cells.
struct RawCell {
    int kind = 0;
    uint32_t repeat = 1; // positions this cell stands for: above 1 only for a row's last cell
    std::optional<SpreadsheetCell> cell;
    Value value;

    static RawCell fromCell(std::optional<SpreadsheetCell> cell)
    {
        return RawCell { 1, 1, std::move(cell), Value() };
    }
    static RawCell fromValue(Value value)
    {
        return RawCell { 2, 1, std::nullopt, std::move(value) };
    }

    // Whether the cell holds nothing: a workbook position without a cell, or a text file's
    // missing or empty field.
    bool isEmpty() const;
    // Whether an empty cell is written as `other` is, so that the two may share one run.
    bool writesLike(const RawCell &other) const;

    // The cell for the workbook writer: a kind-2 number becomes a floating-point cell, a
    // text a text cell, none stays none, anything else the text cell of its default text.
    std::optional<SpreadsheetCell> toExcel() const;
    // The plain value for the text writers.
    Value toSimple() const;
};

// The positions a row's raw cells stand for, runs counted out.
size_t rawPositionCount(const SlimVector<RawCell> &cells);

// The raw cell at a position of the row (a run's cell for each of its positions); null past
// the row's last position.
const RawCell *rawCellAt(const SlimVector<RawCell> &cells, size_t position);

// A workbook cell as a plain value: none gives "", dates and date-times the text of that
// local time ("2024-03-05 00:00:00.000"), times the text of their duration ("1:05:09.000000").
Value parseExcelCell(const std::optional<SpreadsheetCell> &cell);

// A time cell's duration as text: "-" when negative, the whole hours, ":mm:ss." and six digits
// of the remaining microseconds ("1:05:09.000000", "26:00:00.000000").
QString durationText(int64_t microseconds);

} // namespace plenwick
