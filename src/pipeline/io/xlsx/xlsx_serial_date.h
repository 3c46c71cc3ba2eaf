#pragma once

#include "pipeline/io/xlsx/xlsx_cell.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace plenwick {

// A serial day number (days since 1899-12-30, or since 1904-01-01 in the 1904 date system,
// with the time of day as fraction) as wall-clock microseconds since 1970-01-01 for Date
// (the day's midnight) and DateTime, or as a duration for Time. Rounded to the microsecond,
// and to the millisecond when within 2 microseconds of one, which undoes the float noise of
// stored times. None when the serial is not finite or beyond about 27,000 years.
std::optional<int64_t> serialToMicroseconds(double serial, bool date1904, XlsxDateKind kind);

// An ISO 8601 text of a "d" cell: "2024-03-05" (Date), "2024-03-05T10:20:30.250" (DateTime,
// any zone suffix ignored), "10:20:30" (Time). Sets kind and microseconds as in XlsxCell.
bool parseIsoCellDate(std::string_view text, XlsxCellKind &kind, int64_t &microseconds);

} // namespace plenwick
