#include "platform/local_zone.h"

#include "platform/civil_date.h"

#include <unicode/basictz.h>
#include <unicode/timezone.h>
#include <unicode/tztrans.h>

namespace plenwick {

namespace {
std::unique_ptr<LocalZone> &slot()
{
    static std::unique_ptr<LocalZone> zone;
    return zone;
}

constexpr int64_t msPerHour = microsPerHour / 1000;

// The table spans the years that date-times in tables mostly fall in; the engine answers
// for the others.
const int64_t tableFromMs = daysFromCivil(1800, 1, 1) * (microsPerDay / 1000);
const int64_t tableToMs = daysFromCivil(2400, 1, 1) * (microsPerDay / 1000);

// The engine reads a local time against each change of offset moved by one of the offsets
// around it, which are less than a day: a local time further than a day from every change
// has the offset of its span. The hour more keeps clear of the engine's rounding.
constexpr int64_t localDistance = 25 * msPerHour;
constexpr int64_t utcDistance = msPerHour;
} // namespace

LocalZone::LocalZone(std::unique_ptr<icu::TimeZone> zone) :
    m_zone(std::move(zone)), m_transitions(dynamic_cast<const icu::BasicTimeZone *>(m_zone.get()))
{
}
LocalZone::~LocalZone() = default;

const LocalZone &LocalZone::current()
{
    auto &zone = slot();
    if (!zone)
        zone = std::make_unique<LocalZone>(
            std::unique_ptr<icu::TimeZone>(icu::TimeZone::detectHostTimeZone()));
    return *zone;
}

bool LocalZone::setCurrent(const QString &ianaId)
{
    const icu::UnicodeString id(
        reinterpret_cast<const UChar *>(ianaId.utf16()), int32_t(ianaId.size()));
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(id));
    if (!zone || *zone == icu::TimeZone::getUnknown())
        return false;
    slot() = std::make_unique<LocalZone>(std::move(zone));
    return true;
}

void LocalZone::reset()
{
    slot().reset();
}

QString LocalZone::id() const
{
    icu::UnicodeString id;
    m_zone->getID(id);
    return QString(reinterpret_cast<const QChar *>(id.getBuffer()), id.length());
}

const ZoneOffsetTable *LocalZone::offsets() const
{
    if (!m_transitions)
        return nullptr;
    std::call_once(m_offsetsBuilt, [this] {
        const auto nextChange = [this](int64_t afterMs) -> std::optional<int64_t> {
            icu::TimeZoneTransition transition;
            if (!m_transitions->getNextTransition(UDate(afterMs), false, transition))
                return std::nullopt;
            return int64_t(transition.getTime());
        };
        m_offsets = std::make_unique<const ZoneOffsetTable>(tableFromMs, tableToMs, nextChange,
            [this](int64_t utcMs) { return offsetMsAtUtcWithEngine(utcMs); });
    });
    return m_offsets.get();
}

int64_t LocalZone::offsetMsAtUtc(int64_t utcMs) const
{
    if (const ZoneOffsetTable *table = offsets()) {
        if (const auto offset = table->offsetAwayFromChanges(utcMs, utcDistance))
            return *offset;
    }
    return offsetMsAtUtcWithEngine(utcMs);
}

int64_t LocalZone::utcMsFromLocalMs(int64_t localMs) const
{
    if (const ZoneOffsetTable *table = offsets()) {
        if (const auto offset = table->offsetAwayFromChanges(localMs, localDistance))
            return localMs - *offset;
    }
    return utcMsFromLocalMsWithEngine(localMs);
}

int64_t LocalZone::offsetMsAtUtcWithEngine(int64_t utcMs) const
{
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    m_zone->getOffset(double(utcMs), false, raw, dst, status);
    return U_SUCCESS(status) ? int64_t(raw) + dst : 0;
}

int64_t LocalZone::utcMsFromLocalMsWithEngine(int64_t localMs) const
{
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    if (m_transitions) {
        m_transitions->getOffsetFromLocal(
            double(localMs), UCAL_TZ_LOCAL_FORMER, UCAL_TZ_LOCAL_FORMER, raw, dst, status);
        if (U_SUCCESS(status))
            return localMs - (int64_t(raw) + dst);
    }
    // Zones without transition data: two rounds of the offset at the guessed instant.
    const int64_t guess = localMs - offsetMsAtUtcWithEngine(localMs);
    return localMs - offsetMsAtUtcWithEngine(guess);
}

} // namespace plenwick
