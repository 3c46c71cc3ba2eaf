#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace plenwick {

// A zone's offsets from UTC over a span of instants, taken once from the zone engine as the
// instants where they change, so that a lookup is a binary search instead of a walk through
// the engine's rules. Near a change the engine keeps the last word (how a local time in a
// gap or an overlap reads is its own), so a lookup answers only at a given distance from
// every change. Immutable once built: workers share it.
class ZoneOffsetTable {
public:
    // The first change after an instant (milliseconds since 1970-01-01T00:00Z), or none.
    using NextChange = std::function<std::optional<int64_t>(int64_t afterMs)>;
    // The offset in milliseconds at an instant.
    using OffsetAt = std::function<int64_t(int64_t utcMs)>;

    // The table of [fromMs, toMs).
    ZoneOffsetTable(
        int64_t fromMs, int64_t toMs, const NextChange &nextChange, const OffsetAt &offsetAt);

    // The offset at an instant at least `distance` milliseconds from every change and from
    // the table's ends; none closer than that or outside.
    std::optional<int64_t> offsetAwayFromChanges(int64_t ms, int64_t distance) const;

private:
    int64_t m_from;
    int64_t m_to;
    std::vector<int64_t> m_starts; // m_from, then every change before m_to
    std::vector<int32_t> m_offsets; // the offset from each start on
};

} // namespace plenwick
