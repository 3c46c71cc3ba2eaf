#pragma once

#include "platform/datetime.h"

#include <QString>

namespace plenwick {

// The sample date of date-format previews: 1990-07-23 13:22:59 local time.
DateTime formatDTDefaultDate();

// Renders a date-time as a cell whose code is the template's spreadsheet code in that
// locale (toEcmaFmtCode) shows it, so previews show what XLSX outputs will. Never fails:
// a template that has no spreadsheet code gives "ERROR " and the reason.
QString formatDT(
    const QString &dateTemplate, const QString &locale, const DateTime &dt = formatDTDefaultDate());

} // namespace plenwick
