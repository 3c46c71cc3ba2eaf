#include "format/date_formatter.h"

#include "format/date_template_error.h"
#include "platform/civil_date.h"
#include "platform/error_excerpt.h"
#include "platform/lru_cache.h"

#include <QHashFunctions>
#include <cstdio>
#include <unicode/fpositer.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/ures.h>
#include <vector>

namespace plenwick {

namespace {
icu::UnicodeString toIcu(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

std::string describe(const QString &locale)
{
    return "unknown locale: " + errorExcerpt(locale).toStdString();
}

// A language tag with "-" separators, checked for date data, forced to the Gregorian
// calendar and ASCII digits.
icu::Locale dateLocale(const QString &tag)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(tag.toStdString(), status);
    if (U_FAILURE(status) || locale.isBogus() || *locale.getLanguage() == '\0')
        throw DateTemplateError(describe(tag));
    // Resource lookup falls back to the process default only when the language is unknown.
    UResourceBundle *bundle = ures_open(nullptr, locale.getLanguage(), &status);
    ures_close(bundle);
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING)
        throw DateTemplateError(describe(tag));
    status = U_ZERO_ERROR;
    locale.setKeywordValue("calendar", "gregorian", status);
    locale.setKeywordValue("numbers", "latn", status);
    if (U_FAILURE(status))
        throw DateTemplateError(describe(tag));
    return locale;
}

// Pattern letters outside quoted text include S (fraction of the second).
bool hasFractionLetters(const QString &pattern)
{
    bool quoted = false;
    for (const QChar c : pattern) {
        if (c == u'\'')
            quoted = !quoted;
        else if (c == u'S' && !quoted)
            return true;
    }
    return false;
}

// The engine scales a fractional-second field of n digits by 10^(n - 3) in 32-bit
// arithmetic: from 35 digits on the factor wraps round to zero, and the division by it ends
// the program. A text holding such a run of digits (of any script) is not given to it.
constexpr int longestEngineDigitRun = 34;

// Digits as the engine counts them (its own character data, which may know more digits than
// Qt's).
bool hasLongerDigitRun(const icu::UnicodeString &text, int longest)
{
    int run = 0;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        run = u_isdigit(text.char32At(i)) ? run + 1 : 0;
        if (run > longest)
            return true;
    }
    return false;
}

std::unique_ptr<icu::Calendar> wallClockCalendar(const icu::Locale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    auto calendar
        = std::make_unique<icu::GregorianCalendar>(*icu::TimeZone::getGMT(), locale, status);
    // No switch to the Julian calendar: every year counts in the Gregorian calendar.
    calendar->setGregorianChange(-double(DateTime::maxMicroseconds), status);
    calendar->setLenient(true);
    if (U_FAILURE(status))
        throw DateTemplateError("date calendar unavailable");
    return calendar;
}

struct FormatterKey {
    QString pattern;
    QString locale;
    bool operator==(const FormatterKey &other) const = default;
};

struct FormatterKeyHash {
    size_t operator()(const FormatterKey &key) const
    {
        return qHashMulti(0, key.pattern, key.locale);
    }
};
} // namespace

std::shared_ptr<const DateFormatter> DateFormatter::cached(
    const QString &pattern, const QString &locale)
{
    // Per thread: ICU formatters are not shared between threads, and XLSX files are decoded
    // on a worker thread.
    thread_local LruCache<FormatterKey, std::shared_ptr<const DateFormatter>, FormatterKeyHash>
        formatters(cacheCapacity);
    return formatters.getOrMake(FormatterKey { pattern, locale },
        [&] { return std::make_shared<const DateFormatter>(pattern, locale); });
}

DateFormatter::DateFormatter(const QString &pattern, const QString &locale)
{
    const icu::Locale dataLocale = dateLocale(locale);
    UErrorCode status = U_ZERO_ERROR;
    m_format = std::make_unique<icu::SimpleDateFormat>(toIcu(pattern), dataLocale, status);
    if (U_FAILURE(status))
        throw DateTemplateError("invalid date pattern: " + errorExcerpt(pattern).toStdString());
    m_format->adoptCalendar(wallClockCalendar(dataLocale).release());
    // Reading follows the pattern: literals must match in full and no other pattern is
    // tried. ICU range-checks field values unless both white space and numeric leniency
    // stay on, so those two remain set (and the calendar lenient): values roll over.
    m_format->setBooleanAttribute(UDAT_PARSE_PARTIAL_LITERAL_MATCH, false, status);
    m_format->setBooleanAttribute(UDAT_PARSE_MULTIPLE_PATTERNS_FOR_MATCH, false, status);
    m_format->setBooleanAttribute(UDAT_PARSE_ALLOW_WHITESPACE, true, status);
    m_format->setBooleanAttribute(UDAT_PARSE_ALLOW_NUMERIC, true, status);
    m_parseCalendar = wallClockCalendar(dataLocale);
    if (U_FAILURE(status))
        throw DateTemplateError("invalid date pattern: " + errorExcerpt(pattern).toStdString());
    m_hasFraction = hasFractionLetters(pattern);
    m_fixed = FixedDigitPattern::of(pattern);
    // Names come from the engine, one field at a time, on the calendar that format uses.
    QString nameLetters;
    std::unique_ptr<icu::SimpleDateFormat> names;
    auto name = [&](const QString &letters, int64_t wall) {
        UErrorCode nameStatus = U_ZERO_ERROR;
        if (!names || letters != nameLetters) {
            names = std::make_unique<icu::SimpleDateFormat>(toIcu(letters), dataLocale, nameStatus);
            names->adoptCalendar(wallClockCalendar(dataLocale).release());
            nameLetters = letters;
        }
        icu::UnicodeString text;
        names->format(UDate(floorDiv(wall, 1000)), text, nullptr, nameStatus);
        if (U_FAILURE(nameStatus))
            throw DateTemplateError("date formatting failed");
        return fromIcu(text);
    };
    try {
        m_compiled = CompiledDatePattern::of(pattern, name);
    } catch (const DateTemplateError &) {
        m_compiled.reset(); // the engine renders every date-time
    }
}

DateFormatter::~DateFormatter() = default;

QString DateFormatter::format(const DateTime &dateTime) const
{
    return formatWall(dateTime.wallMicroseconds());
}

QString DateFormatter::formatWall(int64_t wallMicroseconds) const
{
    if (m_compiled) {
        if (std::optional<QString> text = m_compiled->render(wallMicroseconds))
            return *std::move(text);
    }
    return formatWallWithEngine(wallMicroseconds);
}

QString DateFormatter::formatWallWithEngine(int64_t wall) const
{
    const UDate wallMs = UDate(floorDiv(wall, 1000));
    icu::UnicodeString text;
    UErrorCode status = U_ZERO_ERROR;
    if (!m_hasFraction) {
        m_format->format(wallMs, text, nullptr, status);
    } else {
        // The calendar holds milliseconds; fraction fields are written from the date-time's
        // own microseconds, truncated to their length and padded with zeros beyond six.
        icu::FieldPositionIterator positions;
        m_format->format(wallMs, text, &positions, status);
        std::vector<std::pair<int32_t, int32_t>> fractions;
        icu::FieldPosition position;
        while (positions.next(position))
            if (position.getField() == UDAT_FRACTIONAL_SECOND_FIELD)
                fractions.emplace_back(position.getBeginIndex(), position.getEndIndex());
        char micros[8];
        std::snprintf(micros, sizeof micros, "%06d", int(floorMod(wall, 1'000'000)));
        for (auto it = fractions.rbegin(); it != fractions.rend(); ++it) {
            const int32_t length = it->second - it->first;
            icu::UnicodeString digits;
            for (int32_t i = 0; i < length; ++i)
                digits.append(UChar(i < 6 ? micros[i] : '0'));
            text.replace(it->first, length, digits);
        }
    }
    if (U_FAILURE(status))
        throw DateTemplateError("date formatting failed");
    return fromIcu(text);
}

std::optional<DateTime> DateFormatter::parse(const QString &text) const
{
    if (m_fixed) {
        if (auto read = m_fixed->read(text))
            return read;
    }
    const std::optional<int64_t> wallMs = parseWallWithEngine(text);
    if (!wallMs)
        return std::nullopt;
    return DateTime::fromFields(1970, 1, 1, 0, 0, 0, *wallMs);
}

std::optional<int64_t> DateFormatter::parseWallWithEngine(const QString &text) const
{
    const icu::UnicodeString source = toIcu(text);
    if (m_hasFraction && hasLongerDigitRun(source, longestEngineDigitRun))
        return std::nullopt;
    icu::ParsePosition position(0);
    m_parseCalendar->clear();
    m_format->parse(source, *m_parseCalendar, position);
    if (position.getErrorIndex() >= 0)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const UDate wallMs = m_parseCalendar->getTime(status);
    if (U_FAILURE(status) || !(wallMs >= -9e15 && wallMs <= 9e15))
        return std::nullopt;
    return int64_t(wallMs);
}

} // namespace plenwick
