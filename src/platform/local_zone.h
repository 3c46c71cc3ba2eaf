#pragma once

#include "platform/zone_offset_table.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class BasicTimeZone;
class TimeZone;
U_NAMESPACE_END

namespace plenwick {

// The local time zone that date-times use for their wall-clock fields. It is the system's
// zone (TZ) unless a test pins another one with setCurrent.
class LocalZone {
public:
    static const LocalZone &current();
    // Replaces the local zone by an IANA zone ("Europe/Berlin", "UTC"); false when unknown.
    static bool setCurrent(const QString &ianaId);
    // Back to the system's zone.
    static void reset();

    QString id() const;
    // Offset of local time from UTC at the given instant, in milliseconds.
    int64_t offsetMsAtUtc(int64_t utcMs) const;
    // The instant of a local wall-clock time given as milliseconds of local time since
    // 1970-01-01 00:00. A time in a spring-forward gap counts with the offset before the
    // change (02:30 becomes 03:30); a repeated autumn time takes its first occurrence.
    int64_t utcMsFromLocalMs(int64_t localMs) const;
    // As the two above, always through the zone engine, also away from changes of offset,
    // where the table answers: the two ways must agree.
    int64_t offsetMsAtUtcWithEngine(int64_t utcMs) const;
    int64_t utcMsFromLocalMsWithEngine(int64_t localMs) const;

    ~LocalZone();
    explicit LocalZone(std::unique_ptr<icu::TimeZone> zone);

private:
    // Built on first use; null for a zone without transition data.
    const ZoneOffsetTable *offsets() const;

    std::unique_ptr<icu::TimeZone> m_zone;
    const icu::BasicTimeZone *m_transitions = nullptr;
    mutable std::once_flag m_offsetsBuilt;
    mutable std::unique_ptr<const ZoneOffsetTable> m_offsets;
};

} // namespace plenwick
