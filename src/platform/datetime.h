#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace plenwick {

// A moment with microsecond precision, shown in local time unless it carries the UTC flag.
// Neither Qt's nor ICU's date types hold microseconds, hence this type.
class DateTime {
public:
    // The representable range: 100,000,000 days either side of 1970-01-01T00:00Z.
    static constexpr int64_t maxMicroseconds = 8'640'000'000'000'000'000;

    // Wall-clock fields in the date-time's own zone (local or UTC).
    struct Fields {
        int64_t year = 1970;
        int month = 1;
        int day = 1;
        int hour = 0;
        int minute = 0;
        int second = 0;
        int millisecond = 0;
        int microsecond = 0;
        int weekday = 4; // 1 = Monday ... 7 = Sunday
    };

    DateTime() = default; // 1970-01-01T00:00:00Z

    static std::optional<DateTime> fromMicroseconds(int64_t microseconds, bool utc = false);
    // Fields outside their usual ranges roll over: month 13 is January of the next year,
    // day 0 the last day of the previous month, negative fields count back. None when the
    // moment lies outside the representable range.
    static std::optional<DateTime> fromFields(int64_t year, int64_t month = 1, int64_t day = 1,
        int64_t hour = 0, int64_t minute = 0, int64_t second = 0, int64_t millisecond = 0,
        int64_t microsecond = 0, bool utc = false);
    static DateTime now();
    // The date-time of parts taken from one (no range check): for compact stores of them.
    static DateTime fromParts(int64_t microseconds, bool utc)
    {
        return DateTime(microseconds, utc);
    }

    int64_t microsecondsSinceEpoch() const { return m_microseconds; }
    int64_t millisecondsSinceEpoch() const;
    bool isUtc() const { return m_utc; }

    Fields fields() const;
    // Offset of the shown wall-clock time from UTC, in milliseconds (0 for UTC).
    int64_t offsetMs() const;
    // Microseconds of wall-clock time since 1970-01-01 00:00 in the date-time's own zone.
    int64_t wallMicroseconds() const;

    DateTime toUtc() const { return DateTime(m_microseconds, true); }
    DateTime toLocal() const { return DateTime(m_microseconds, false); }
    std::optional<DateTime> addMicroseconds(int64_t delta) const;

    // Same moment and same UTC flag.
    bool operator==(const DateTime &other) const
    {
        return m_microseconds == other.m_microseconds && m_utc == other.m_utc;
    }
    bool isAtOrAfter(const DateTime &other) const { return m_microseconds >= other.m_microseconds; }
    bool isAtOrBefore(const DateTime &other) const
    {
        return m_microseconds <= other.m_microseconds;
    }

    // "2023-01-01 12:22:23.000", with microseconds when they are not zero and "Z" for UTC.
    QString defaultText() const;
    // The default text of wall-clock fields (the weekday unused), "Z" after it when `utc`.
    static QString fieldsText(const Fields &fields, bool utc);

private:
    DateTime(int64_t microseconds, bool utc) : m_microseconds(microseconds), m_utc(utc) {}

    int64_t m_microseconds = 0;
    bool m_utc = true;
};

} // namespace plenwick
