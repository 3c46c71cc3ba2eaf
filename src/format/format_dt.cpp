#include "format/format_dt.h"

#include "format/date_formatter.h"
#include "format/date_template.h"
#include "format/format.h"
#include "format/format_cache.h"
#include "format/lcid.h"
#include "formula/value.h"
#include "platform/civil_date.h"

#include <array>
#include <exception>
#include <memory>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

namespace types = nfp::types;

constexpr int64_t microsPerSecond = 1'000'000;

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
const DateFormatter *codeFormatter(const QString &dateTemplate, const QString &locale)
{
    try {
        const QString code = toEcmaFmtCode(dateTemplate, locale);
        NumberFormat state;
        state.sections = fmtCache().sections(code);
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
        return &DateFormatter::cached(
            datePattern(state.dateTemplate), tag.isEmpty() ? u"en-US"_s : tag);
    } catch (const std::exception &) {
        return nullptr; // an unknown field or a locale without date data
    }
}

// The code formatters of the templates that this thread renders, the most recent few:
// a table's date columns come round on every row.
class CodeFormatters {
public:
    const DateFormatter *find(const QString &dateTemplate, const QString &locale)
    {
        for (size_t k = 0; k < m_used; ++k) {
            Slot &slot = m_slots[(m_next + m_slots.size() - 1 - k) % m_slots.size()];
            if (slot.dateTemplate == dateTemplate && slot.locale == locale)
                return slot.formatter;
        }
        Slot &slot = m_slots[m_next];
        slot = Slot { dateTemplate, locale, codeFormatter(dateTemplate, locale) };
        m_next = (m_next + 1) % m_slots.size();
        m_used = std::min(m_used + 1, m_slots.size());
        return slot.formatter;
    }

private:
    struct Slot {
        QString dateTemplate;
        QString locale;
        const DateFormatter *formatter = nullptr;
    };
    std::array<Slot, 16> m_slots;
    size_t m_next = 0;
    size_t m_used = 0;
};

} // namespace

DateTime formatDTDefaultDate()
{
    return DateTime::fromFields(1990, 7, 23, 13, 22, 59).value_or(DateTime());
}

QString formatDT(const QString &dateTemplate, const QString &locale, const DateTime &dt)
{
    thread_local CodeFormatters formatters;
    const DateFormatter *formatter = formatters.find(dateTemplate, locale);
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
