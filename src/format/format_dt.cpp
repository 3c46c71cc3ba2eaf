#include "format/format_dt.h"

#include "format/date_template.h"
#include "format/format.h"
#include "formula/value.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace plenwick {

DateTime formatDTDefaultDate()
{
    return DateTime::fromFields(1990, 7, 23, 13, 22, 59).value_or(DateTime());
}

QString formatDT(const QString &dateTemplate, const QString &locale, const DateTime &dt)
{
    try {
        return format(Value(dt), toEcmaFmtCode(dateTemplate, locale), CellType::date);
    } catch (const std::exception &error) {
        return u"ERROR "_s + QString::fromUtf8(error.what());
    }
}

} // namespace plenwick
