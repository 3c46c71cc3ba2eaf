#include "format/format_dt.h"

#include "core/value.h"
#include "format/date_formatter.h"
#include "format/date_template.h"
#include "format/format.h"
#include "format/format_cache.h"
#include "format/lcid.h"
#include "format/recent_slots.h"
#include "platform/civil_date.h"

#include <exception>
#include <utility>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

namespace types = nfp::types;

QString renderThroughCode(const QString &dateTemplate, const QString &locale, const DateTime &dt)
{
    try {
        return format(Value(dt), toEcmaFmtCode(dateTemplate, locale), CellType::date);
    } catch (const std::exception &error) {
        return u"ERROR "_s + QString::fromUtf8(error.what());
    }
}

// The formatter that renders a template's spreadsheet code, when the code's one section
// holds only date fields, literals and a locale bracket: such a code renders the date-time
// rounded to the second through the date template its tokens translate to. None for any
// other code, which renders on the general path.
std::shared_ptr<const DateFormatter> codeFormatter(
    const QString &dateTemplate, const QString &locale)
{
    try {
        const QString code = toEcmaFmtCode(dateTemplate, locale);
        NumberFormat state;
        state.sections = recentSections(code);
        const auto &sections = *state.sections;
        if (sections.size() != 1 || sections[0].type != nfp::sections::Positive
            || code.compare(u"general"_s, Qt::CaseInsensitive) == 0)
            return nullptr;
        bool dateSeen = false;
        for (const nfp::Token &token : sections[0].items) {
            if (token.tType == types::DateTimes)
                dateSeen = true;
            else if (token.tType != types::Literal && token.tType != types::CurrencyLanguage)
                return nullptr;
        }
        if (!dateSeen)
            return nullptr;
        // The translation does not depend on the date-time for these tokens.
        state.cellType = CellType::date;
        state.dateTime = DateTime();
        state.dateTimeHandler();
        if (!state.switchArgument.isEmpty())
            return nullptr;
        const QString tag = state.localeCode.isEmpty()
            ? QString()
            : lcidToTag(state.localeCode).value_or(QString());
        return DateFormatter::cached(
            datePattern(state.dateTemplate), tag.isEmpty() ? u"en-US"_s : tag);
    } catch (const std::exception &) {
        return nullptr; // an unknown field or a locale without date data
    }
}

} // namespace

DateTime formatDTDefaultDate()
{
    return DateTime::fromFields(1990, 7, 23, 13, 22, 59).value_or(DateTime());
}

QString formatDT(const QString &dateTemplate, const QString &locale, const DateTime &dt)
{
    // Per thread, as the formatters themselves.
    thread_local RecentSlots<std::pair<QString, QString>, std::shared_ptr<const DateFormatter>>
        formatters;
    const std::shared_ptr<const DateFormatter> formatter
        = formatters.find({ dateTemplate, locale }, [](const std::pair<QString, QString> &key) {
              return codeFormatter(key.first, key.second);
          });
    if (!formatter)
        return renderThroughCode(dateTemplate, locale, dt);
    // Codes show whole seconds: half a second or more counts as the next one.
    int64_t wall = dt.wallMicroseconds();
    if (floorMod(wall, microsPerSecond) * 2 >= microsPerSecond) {
        const std::optional<DateTime> rounded = dt.addMicroseconds(microsPerSecond);
        if (!rounded)
            return renderThroughCode(dateTemplate, locale, dt);
        wall = rounded->wallMicroseconds();
    }
    try {
        return formatter->formatWall(wall);
    } catch (const std::exception &) {
        return renderThroughCode(dateTemplate, locale, dt);
    }
}

} // namespace plenwick
