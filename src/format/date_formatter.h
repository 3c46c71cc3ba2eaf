#pragma once

#include "format/compiled_date_pattern.h"
#include "format/fixed_digit_pattern.h"
#include "platform/datetime.h"

#include <QString>
#include <memory>
#include <optional>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Calendar;
class SimpleDateFormat;
U_NAMESPACE_END

namespace plenwick {

// One date pattern (LDML letters, literal text between apostrophes) in one locale, bound to
// a proleptic Gregorian calendar whatever the locale's own calendar, with ASCII digits.
// Date-times are formatted and read as wall-clock fields: the calendar runs in UTC, so the
// pattern sees exactly the fields that the date-time shows.
class DateFormatter {
public:
    // The formatter of this thread for (pattern, locale tag); built once, then reused while
    // it stays among the cacheCapacity most recently used. Throws DateTemplateError for a tag
    // whose language has no locale data.
    static std::shared_ptr<const DateFormatter> cached(
        const QString &pattern, const QString &locale);
    // Each formatter holds tens of kilobytes of engine state, and patterns can come from the
    // rows of a table (a TEXT code read from a column), so the cache is bounded.
    static constexpr size_t cacheCapacity = 128;

    DateFormatter(const QString &pattern, const QString &locale);
    ~DateFormatter();

    QString format(const DateTime &dateTime) const;
    // As format, for the wall-clock time of a date-time (DateTime::wallMicroseconds).
    QString formatWall(int64_t wallMicroseconds) const;
    // As formatWall, always through the date engine, also where the compiled pattern
    // would render: the two must agree.
    QString formatWallWithEngine(int64_t wallMicroseconds) const;
    // Whether the compiled pattern renders (some) date-times.
    bool isCompiled() const { return m_compiled.has_value(); }
    // Reads the pattern's fields in order from the start of the text; trailing text is
    // ignored and field values roll over (month 13 is January). None when the text does
    // not fit, and for a pattern with fractional seconds when the text holds a run of more
    // than 34 digits. The result is local time.
    std::optional<DateTime> parse(const QString &text) const;
    // As parse, always through the date engine, also where the fixed reading would take the
    // text: the wall-clock time read, in milliseconds since 1970-01-01 00:00.
    std::optional<int64_t> parseWallWithEngine(const QString &text) const;

private:
    std::unique_ptr<icu::SimpleDateFormat> m_format;
    std::unique_ptr<icu::Calendar> m_parseCalendar;
    // The pattern has fractional-second letters, which are filled from the microseconds.
    bool m_hasFraction = false;
    // Set when the pattern's fields are all plain numbers: most texts then read
    // without the engine.
    std::optional<FixedDigitPattern> m_fixed;
    // Set when the pattern's fields are all common ones: most date-times then render
    // without the engine.
    std::optional<CompiledDatePattern> m_compiled;
};

} // namespace plenwick
