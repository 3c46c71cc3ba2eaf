#pragma once

#include "format/number_format.h"

#include <QString>

namespace plenwick {

class Value;

// Renders a value through a spreadsheet format code ("#,##0.00", "0.00E+00", "# ?/?",
// "[$€-407]0.00", "General"). Numbers and date-times render as numbers or dates only with
// cellType number or date; other values need a text section. Never fails: whatever the
// code cannot render (and NaN or an infinity under any code) comes out as the value's
// default text.
QString format(const Value &value, const QString &formatCode, CellType cellType);

} // namespace plenwick
