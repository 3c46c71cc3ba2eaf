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

// The general path of `format` for a code other than "General": the code's sections walked
// cell by cell, without the shortcuts for plain number codes. May throw where `format`
// would fall back to the default text.
QString formatThroughSections(const Value &value, const QString &code, CellType cellType);

} // namespace plenwick
