#pragma once

#include "pipeline/model/table_column.h"

#include <QChar>
#include <QString>
#include <optional>

namespace plenwick {

// How a display cell's character is coloured.
enum class CellColour { plain, text, number };

// One display cell: a character, or a chip for a placeholder with an entry (a chip without
// column shows "Unknown column"). Cells and characters of the text correspond one to one.
struct CharBlock {
    ColumnPtr column; // the column or variable a chip shows, or null
    QChar text;
    std::optional<CellColour> color;
    bool isChip = false;
    bool underlined = false; // inside the current error's range
    // A chip that stands for no column (a date field) shows this label; red when chipError.
    QString label;
    bool chipError = false;
};

} // namespace plenwick
