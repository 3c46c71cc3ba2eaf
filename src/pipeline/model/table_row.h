#pragma once

#include "core/value.h"
#include "pipeline/model/raw_cell.h"
#include "pipeline/model/slim_vector.h"

#include <QString>
#include <utility>
#include <vector>

namespace plenwick {

// One row of the in-memory table. Runs hold up to millions of rows, so a row is three
// vectors: cheap to move, and its values sit in one allocation.
//
// The AI context and the unmapped cells are empty on most rows, so they are slim vectors of
// one pointer each (40 bytes a row rather than 72). The values stay a ValueList, which the
// formula engine reads in place; a narrow table's cells are full, so their block has no
// room to win back.
struct TableRow {
    ValueList values; // one value per cell index
    SlimVector<std::pair<QString, QString>> context; // saved AI prompts and answers
    SlimVector<RawCell> rawCells; // unmapped file cells, in the order of extraHeaders

    TableRow() = default;
    explicit TableRow(ValueList values) : values(std::move(values)) {}

    // A copy in new allocations (see Value::relocated).
    TableRow relocated(Value::RelocatedTexts &copies) const
    {
        TableRow copy;
        copy.values.reserve(values.capacity()); // room for the columns a run adds, as before
        for (const Value &value : values)
            copy.values.push_back(value.relocated(copies));
        copy.context = context;
        copy.rawCells.reserve(rawCells.size());
        for (const RawCell &cell : rawCells)
            copy.rawCells.push_back(
                RawCell { cell.kind, cell.repeat, cell.cell, cell.value.relocated(copies) });
        return copy;
    }
};

} // namespace plenwick
