#pragma once

#include <QString>

namespace plenwick {

// The "General" number format of a spreadsheet cell: plain decimals when they fit into 11
// characters (12 with a "-"), fewer significant digits otherwise, and scientific notation
// ("1.23457E+11", "1E-10") for very large and very small magnitudes. Pure: no state, no
// locale.
QString generalFmtNum(double x);

// The two fitting rules (text not yet upper-cased) and the two clean-up steps.
QString smallExp(double x);
QString largeExp(double x);
// Drops trailing zeros and a bare point of the mantissa and pads a one-digit exponent:
// "1.50000E+11" -> "1.5E+11", "1.23457E-7" -> "1.23457E-07".
QString normalizeExp(const QString &text);
// Drops trailing zeros after the point, and the point when only zeros followed it.
QString stripDecimal(const QString &text);

} // namespace plenwick
