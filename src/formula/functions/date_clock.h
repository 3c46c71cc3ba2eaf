#pragma once

#include "platform/datetime.h"

#include <functional>

namespace plenwick {

// The clock that NOW and TODAY read: the system clock, unless a test pins "now".
class DateClock {
public:
    // The current moment as a local date-time.
    static DateTime now();
    static void setSource(std::function<DateTime()> source);
    static void setFixed(const DateTime &moment);
    // Back to the system clock.
    static void reset();
};

} // namespace plenwick
