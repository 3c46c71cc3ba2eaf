#pragma once

#include "platform/datetime.h"

#include <cstdint>
#include <stdexcept>
#include <utility>

namespace plenwick {

// Spreadsheet serial dates: the integer part counts days from 1899-12-30 (day 60 is
// 1900-02-28, there is no 1900-02-29), the fraction is the time of day. Results are local
// wall-clock date-times.

// A serial that is NaN, infinite or outside the date-time range.
class SerialDateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The local date-time 1899-12-30 00:00:00, the origin of elapsed-time fields ([h], [m], [s]).
// Made on each call, because its instant depends on the local zone in force.
DateTime excel1900Epoc();

// Serials up to 61 keep microseconds; above 61 the result is rounded to whole seconds (a
// millisecond part above 500 rounds up). Throws SerialDateError.
DateTime timeFromExcelTime(double serial);

// A modified Julian date (days since 1858-11-17 00:00) as a local date-time.
// Throws SerialDateError.
DateTime julianDateToGregorianTime(double mjd);

// Moves a Julian (day, fraction) pair, whose days begin at noon, to a day number that
// begins at midnight.
std::pair<int64_t, double> shiftJulianToNoon(int64_t days, double fraction);

struct TimeOfDay {
    int64_t hours = 0; // 24 when the fraction rounds up to the next midnight
    int minutes = 0;
    int seconds = 0;
    int64_t nanoseconds = 0; // whole microseconds, counted in nanoseconds
};

// The part of a day since midnight, rounded to the nearest microsecond.
TimeOfDay fractionOfADay(double fraction);

} // namespace plenwick
