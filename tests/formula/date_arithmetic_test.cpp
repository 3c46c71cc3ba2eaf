/*
 * Checks the date arithmetic by calling it directly: building from fields, adding, measuring
 * differences, going back to the start of a unit, comparing days, reading unit names and pinning
 * the clock. The larger groups are tables: a case holds the input and the expected result, Google
 * Test hands the cases one at a time to a parameterized test, and results that are dates are
 * compared as text. The local zone and the clock are shared by the whole process, so a test that
 * changes them has to put them back. Local dates depend on the pinned zone, which is why the table
 * functions and the fixture both pin one.
 */
#include "formula/functions/date_arithmetic.h"
#include "formula/functions/date_clock.h"
#include "platform/civil_date.h"
#include "platform/local_zone.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

// Every case runs in Europe/Berlin: 2024-03-31 has 23 hours, 2024-10-27 has 25.
class BerlinZone {
public:
    // The zone is set through a static call and holds for the whole process, not just for this
    // object. No earlier zone is remembered, so guards do not nest: the destructor of an inner one
    // resets the zone while the outer one is still alive.
    BerlinZone() { LocalZone::setCurrent(u"Europe/Berlin"_s); }
    ~BerlinZone() { LocalZone::reset(); }
};

// Google Test makes a new fixture for each test, so the zone is pinned before the test body starts
// and reset after it ends, also when an ASSERT leaves the body early.
class DateArithmetic : public testing::Test {
protected:
    BerlinZone zone;
};

// Reads the fields as wall time in the zone that is current at the call, so a zone must be pinned
// first. The fields must name a representable moment, because the result is dereferenced at once.
DateTime dateArithmeticLocal(int64_t year, int month, int day, int hour = 0, int minute = 0,
    int second = 0, int microsecond = 0)
{
    // The 0 before the last argument is the millisecond field. Fractions go entirely into
    // microseconds, so 999999 stands for 0.999999 s.
    return *DateTime::fromFields(year, month, day, hour, minute, second, 0, microsecond);
}

// The final true marks the date as UTC. Such a date does not depend on the pinned zone, and its
// text ends in Z.
DateTime utc(int64_t year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return *DateTime::fromFields(year, month, day, hour, minute, second, 0, 0, true);
}

// The latest and earliest representable moments, shown in UTC.
DateTime latest()
{
    return *DateTime::fromMicroseconds(DateTime::maxMicroseconds, true);
}
DateTime earliest()
{
    // The range is symmetric around 1970-01-01 UTC, so the earliest moment is the latest one
    // negated.
    return *DateTime::fromMicroseconds(-DateTime::maxMicroseconds, true);
}

// Turns a failed calculation into "none", so that success and failure share one expected column. A
// UTC date's text ends in Z and a local one's does not, so comparing texts also checks that the
// UTC flag was kept.
std::string text(const std::optional<DateTime> &date)
{
    return date ? date->defaultText().toStdString() : "none";
}

// --- building from fields ---------------------------------------------------------------

struct BuildCase {
    // Fields may lie outside their usual ranges, such as month -13 or second 86400, because
    // rolling over is what the cases test.
    int64_t year, month, day, hour, minute, second;
    const char *expected;
};

// Google Test finds this overload through the argument's namespace and uses it to show the
// parameter when a case fails. It must stay in the same namespace as the struct.
void PrintTo(const BuildCase &c, std::ostream *os)
{
    *os << c.year << "," << c.month << "," << c.day << "," << c.hour << "," << c.minute << ","
        << c.second << " -> " << c.expected;
}

class LocalDateCases : public DateArithmetic, public testing::WithParamInterface<BuildCase> {};

TEST_P(LocalDateCases, RollsOverAndStaysInRange)
{
    const BuildCase &c = GetParam();
    // Here localDate gets the raw fields, without the dateArithmeticLocal helper, because some
    // rows are expected to fail and that helper dereferences its result.
    EXPECT_EQ(text(localDate(c.year, c.month, c.day, c.hour, c.minute, c.second)), c.expected);
}

// Month 0 is December of the year before, so month -13 of 2023 counts back from 2022-12 by 13
// months to 2021-11. Day 0 is the last day of the month before, which gives February 28 in 2023
// and 29 in 2024. At the upper limit Berlin is two hours ahead of UTC, so 02:00 local is the last
// representable moment and one second more fails.
INSTANTIATE_TEST_SUITE_P(DateArithmetic, LocalDateCases,
    testing::Values(BuildCase { 2022, 1, 1, 0, 0, 0, "2022-01-01 00:00:00.000" },
        BuildCase { 2024, 2, 30, 0, 0, 0, "2024-03-01 00:00:00.000" },
        BuildCase { 2023, 13, 1, 0, 0, 0, "2024-01-01 00:00:00.000" },
        BuildCase { 2023, 3, 0, 0, 0, 0, "2023-02-28 00:00:00.000" },
        BuildCase { 2024, 3, 0, 0, 0, 0, "2024-02-29 00:00:00.000" },
        BuildCase { 2023, 0, 1, 0, 0, 0, "2022-12-01 00:00:00.000" },
        BuildCase { 2023, -13, 1, 0, 0, 0, "2021-11-01 00:00:00.000" },
        BuildCase { 2023, 1, -1, 0, 0, 0, "2022-12-30 00:00:00.000" },
        BuildCase { 2023, 1, 1, 24, 0, 0, "2023-01-02 00:00:00.000" },
        BuildCase { 2023, 1, 1, -1, 0, 0, "2022-12-31 23:00:00.000" },
        BuildCase { 2023, 1, 1, 0, -1, 0, "2022-12-31 23:59:00.000" },
        BuildCase { 2023, 1, 1, 0, 0, -1, "2022-12-31 23:59:59.000" },
        BuildCase { 2023, 1, 1, 0, 0, 86400, "2023-01-02 00:00:00.000" },
        BuildCase { 2023, 1, 1, 17, 12, 26, "2023-01-01 17:12:26.000" },
        // A wall time in the spring gap moves forward by the change.
        BuildCase { 2024, 3, 31, 2, 30, 0, "2024-03-31 03:30:00.000" },
        // The range: 100,000,000 days either side of 1970-01-01 UTC.
        BuildCase { 275760, 9, 13, 2, 0, 0, "275760-09-13 02:00:00.000" },
        BuildCase { 275760, 9, 13, 2, 0, 1, "none" },
        BuildCase { 1'000'000'000, 1, 1, 0, 0, 0, "none" },
        BuildCase { -1'000'000'000, 1, 1, 0, 0, 0, "none" }));

// Both occurrences read 02:30 on the local clock, so local text could not tell them apart.
// Converting to UTC shows which one was chosen.
TEST_F(DateArithmetic, RepeatedAutumnTimeTakesItsFirstOccurrence)
{
    // 02:30 on 2024-10-27 exists in summer time (00:30 UTC) and in winter time (01:30 UTC).
    EXPECT_EQ(dateArithmeticLocal(2024, 10, 27, 2, 30).toUtc().defaultText(),
        u"2024-10-27 00:30:00.000Z"_s);
}

// --- month addition and DATEADD ---------------------------------------------------------

struct AddCase {
    DateTime date;
    // Kept as a double because dateAdd itself drops the fraction, and the rows with 1.9, -1.9 and
    // 0.5 depend on that.
    double amount;
    DateAddUnit unit;
    const char *expected;
};

// The unit is a scoped enumeration with no stream output of its own, so its number is printed.
void PrintTo(const AddCase &c, std::ostream *os)
{
    *os << text(c.date) << " + " << c.amount << " unit " << int(c.unit) << " -> " << c.expected;
}

class DateAddCases : public DateArithmetic, public testing::WithParamInterface<AddCase> {};

TEST_P(DateAddCases, AddsCalendarMonthsAndElapsedTime)
{
    const AddCase &c = GetParam();
    // An empty result becomes "none" here, so rows that leave the range need no test of their own.
    EXPECT_EQ(text(dateAdd(c.date, c.amount, c.unit)), c.expected);
}

// Cases are built inside a pinned zone, so the table is made by a function.
std::vector<AddCase> addCases()
{
    // Google Test builds the parameters before it runs a test, when no fixture exists yet. Without
    // this guard the local dates would be read in the machine's own zone. The fixture pins the
    // same zone again when a case runs.
    BerlinZone zone;
    using U = DateAddUnit;
    // Months are calendar steps: 2.7 is cut to 2, and 2024-12-31 plus 2 months would be February
    // 31, so it is clamped to 2025-02-28. The other units are fixed lengths of time: 24 hours
    // after 2024-03-30 12:00 is 13:00 the next day, because an hour is skipped in between. In
    // autumn, 01:30 plus 2 hours passes 02:30 summer time and ends at 02:30 winter time.
    return {
        { dateArithmeticLocal(2022, 1, 1), 1, U::days, "2022-01-02 00:00:00.000" },
        // Month addition clamps the day to the target month and keeps the time of day.
        { dateArithmeticLocal(2024, 1, 31), 1, U::months, "2024-02-29 00:00:00.000" },
        { dateArithmeticLocal(2023, 1, 31), 1, U::months, "2023-02-28 00:00:00.000" },
        { dateArithmeticLocal(2024, 3, 31), -1, U::months, "2024-02-29 00:00:00.000" },
        { dateArithmeticLocal(2024, 3, 31), -13, U::months, "2023-02-28 00:00:00.000" },
        { dateArithmeticLocal(2024, 1, 31, 10, 30), 1, U::months, "2024-02-29 10:30:00.000" },
        { dateArithmeticLocal(2024, 1, 15), -2, U::months, "2023-11-15 00:00:00.000" },
        { dateArithmeticLocal(2024, 11, 15), 3, U::months, "2025-02-15 00:00:00.000" },
        { dateArithmeticLocal(2024, 5, 31), 12, U::months, "2025-05-31 00:00:00.000" },
        { dateArithmeticLocal(2024, 5, 31), -24, U::months, "2022-05-31 00:00:00.000" },
        { dateArithmeticLocal(2024, 12, 31), 2.7, U::months, "2025-02-28 00:00:00.000" },
        // Calendar months keep the wall clock across a daylight-saving change.
        { dateArithmeticLocal(2024, 3, 15, 12), 1, U::months, "2024-04-15 12:00:00.000" },
        // Amounts are truncated toward zero.
        { dateArithmeticLocal(2024, 1, 10), 1.9, U::days, "2024-01-11 00:00:00.000" },
        { dateArithmeticLocal(2024, 1, 10), -1.9, U::days, "2024-01-09 00:00:00.000" },
        { dateArithmeticLocal(2024, 1, 10), 0.5, U::hours, "2024-01-10 00:00:00.000" },
        { dateArithmeticLocal(2024, 1, 10), 1, U::weeks, "2024-01-17 00:00:00.000" },
        { dateArithmeticLocal(2024, 1, 10), -90, U::minutes, "2024-01-09 22:30:00.000" },
        { dateArithmeticLocal(2024, 1, 10), 3661, U::seconds, "2024-01-10 01:01:01.000" },
        // Elapsed units shift the local clock across the spring and autumn changes.
        { dateArithmeticLocal(2024, 3, 30, 12), 1, U::days, "2024-03-31 13:00:00.000" },
        { dateArithmeticLocal(2024, 3, 28), 1, U::weeks, "2024-04-04 01:00:00.000" },
        { dateArithmeticLocal(2024, 3, 31, 1, 30), 1, U::hours, "2024-03-31 03:30:00.000" },
        { dateArithmeticLocal(2024, 3, 31, 1, 30), 60, U::minutes, "2024-03-31 03:30:00.000" },
        { dateArithmeticLocal(2024, 10, 26, 12), 1, U::days, "2024-10-27 11:00:00.000" },
        { dateArithmeticLocal(2024, 10, 27, 12), -1, U::days, "2024-10-26 13:00:00.000" },
        { dateArithmeticLocal(2024, 10, 27, 1, 30), 2, U::hours, "2024-10-27 02:30:00.000" },
        // The UTC flag is kept, and UTC has no changes.
        { utc(2024, 3, 30, 12), 1, U::days, "2024-03-31 12:00:00.000Z" },
        { utc(2024, 1, 31, 10, 30), 1, U::months, "2024-02-29 10:30:00.000Z" },
        { utc(2024, 1, 31, 23, 30), 1, U::months, "2024-02-29 23:30:00.000Z" },
        // Results outside the range fail.
        { latest(), 1, U::seconds, "none" },
        { latest(), 1, U::months, "none" },
        { earliest(), -1, U::days, "none" },
        { latest(), -1, U::seconds, "275760-09-12 23:59:59.000Z" },
        { dateArithmeticLocal(2024, 1, 1), 1e300, U::seconds, "none" },
        { dateArithmeticLocal(2024, 1, 1), -1e300, U::months, "none" },
        { dateArithmeticLocal(2024, 1, 1), 1e15, U::months, "none" },
    };
}

// No name generator is given, so the cases are named by their position in the table. Inserting a
// row renumbers the ones after it.
INSTANTIATE_TEST_SUITE_P(DateArithmetic, DateAddCases, testing::ValuesIn(addCases()));

// NaN and the infinities have no whole part to truncate to, and converting them to an integer is
// undefined in C++. They must therefore give an empty result, both for the calendar unit and for
// the fixed-length ones.
TEST_F(DateArithmetic, AmountMustBeFinite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(dateAdd(dateArithmeticLocal(2024, 1, 1), nan, DateAddUnit::days));
    EXPECT_FALSE(dateAdd(dateArithmeticLocal(2024, 1, 1), inf, DateAddUnit::months));
    EXPECT_FALSE(dateAdd(dateArithmeticLocal(2024, 1, 1), -inf, DateAddUnit::seconds));
}

// --- month difference and DATEBETWEEN ---------------------------------------------------

struct MonthDifferenceCase {
    // The result is positive when a is later than b and negative when it is earlier.
    DateTime a, b;
    double expected;
};

void PrintTo(const MonthDifferenceCase &c, std::ostream *os)
{
    *os << text(c.a) << " after " << text(c.b) << " -> " << c.expected;
}

class MonthDifferenceCases : public DateArithmetic,
                             public testing::WithParamInterface<MonthDifferenceCase> {};

TEST_P(MonthDifferenceCases, FollowsTheAnchorAndTheDaySwap)
{
    const MonthDifferenceCase &c = GetParam();
    const auto months = monthDifference(c.a, c.b);
    // Stops the test on an empty result, which the next line would otherwise dereference.
    ASSERT_TRUE(months);
    // Fractions such as 32/31 have no exact binary form, so the result only has to be close.
    EXPECT_NEAR(*months, c.expected, 1e-12);
}

std::vector<MonthDifferenceCase> monthDifferenceCases()
{
    BerlinZone zone;
    // The fraction is measured from an anchor, which is a moved by whole months into b's month,
    // towards the next month step. For 2024-02-15 and 2024-01-01 the anchor is January 15; January
    // 1 lies 14 days before it, out of the 31 days back to December 15, giving 1 + 14/31. April 15
    // and March 15 are exactly 1.0 apart although an hour is missing between them, since the
    // anchor keeps the wall clock.
    return {
        { dateArithmeticLocal(2024, 3, 15), dateArithmeticLocal(2024, 1, 15), 2.0 },
        // a's day is smaller: the difference of b and a, negated. The anchor Jan 31 + 2
        // months is Mar 31; Mar 1 lies 30 of the 31 days from Feb 29 back before it.
        { dateArithmeticLocal(2024, 3, 1), dateArithmeticLocal(2024, 1, 31), 32.0 / 31 },
        { dateArithmeticLocal(2024, 1, 31), dateArithmeticLocal(2024, 3, 1), -32.0 / 31 },
        // Jan 31 + 1 month is Feb 29 itself.
        { dateArithmeticLocal(2024, 2, 29), dateArithmeticLocal(2024, 1, 31), 1.0 },
        { dateArithmeticLocal(2024, 1, 31), dateArithmeticLocal(2024, 2, 29), -1.0 },
        // 23 months back from Dec 31 is Jan 31; Jan 1 lies 30 of 31 days before it.
        { dateArithmeticLocal(2023, 12, 31), dateArithmeticLocal(2022, 1, 1), 23 + 30.0 / 31 },
        { dateArithmeticLocal(2022, 1, 1), dateArithmeticLocal(2023, 12, 31), -(23 + 30.0 / 31) },
        { dateArithmeticLocal(2024, 2, 15), dateArithmeticLocal(2024, 1, 1), 1 + 14.0 / 31 },
        { dateArithmeticLocal(2024, 1, 1), dateArithmeticLocal(2024, 2, 15), -(1 + 14.0 / 31) },
        { dateArithmeticLocal(2024, 1, 16), dateArithmeticLocal(2024, 1, 1), 15.0 / 31 },
        { dateArithmeticLocal(2024, 4, 15), dateArithmeticLocal(2024, 3, 15), 1.0 },
        { dateArithmeticLocal(2024, 1, 1, 12), dateArithmeticLocal(2024, 1, 1), 0.5 / 31 },
        { utc(2024, 3, 1), utc(2024, 1, 31), 32.0 / 31 },
    };
}

INSTANTIATE_TEST_SUITE_P(
    DateArithmetic, MonthDifferenceCases, testing::ValuesIn(monthDifferenceCases()));

struct BetweenCase {
    DateTime a, b;
    DateBetweenUnit unit;
    // The whole numbers in the table become doubles, so an expected 0 is positive zero.
    double expected;
};

void PrintTo(const BetweenCase &c, std::ostream *os)
{
    *os << text(c.a) << " after " << text(c.b) << " unit " << int(c.unit) << " -> " << c.expected;
}

class DateBetweenCases : public DateArithmetic, public testing::WithParamInterface<BetweenCase> {};

TEST_P(DateBetweenCases, TruncatesTowardZeroWithoutNegativeZero)
{
    const BetweenCase &c = GetParam();
    const auto result = dateBetween(c.a, c.b, c.unit);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, c.expected);
    // -0.0 and 0.0 compare equal, so the line above would let a negative zero pass. The sign bit
    // is what tells them apart.
    EXPECT_EQ(std::signbit(*result), std::signbit(c.expected));
}

std::vector<BetweenCase> betweenCases()
{
    BerlinZone zone;
    using U = DateBetweenUnit;
    // Each unit drops its remainder in both directions. January 1 to 14 is 13 days and so 1 week,
    // and 59.999999 seconds give 59 or -59. March 31 to April 7 is 6 days and 23 hours because of
    // the short day, which is 0 weeks. The years come from the month difference: 23 + 30/31 months
    // is just under 2 years, so 1. The last row spans the whole range, twice 100,000,000 days.
    return {
        { dateArithmeticLocal(2022, 1, 3), dateArithmeticLocal(2022, 1, 1), U::days, 2 },
        { dateArithmeticLocal(2022, 1, 1), dateArithmeticLocal(2022, 1, 3), U::days, -2 },
        { dateArithmeticLocal(2022, 1, 1, 12), dateArithmeticLocal(2022, 1, 1), U::days, 0 },
        { dateArithmeticLocal(2022, 1, 1), dateArithmeticLocal(2022, 1, 1, 12), U::days, 0 },
        { dateArithmeticLocal(2022, 1, 1, 12), dateArithmeticLocal(2022, 1, 1), U::hours, 12 },
        { dateArithmeticLocal(2022, 1, 1, 12, 30), dateArithmeticLocal(2022, 1, 1), U::minutes,
            750 },
        { dateArithmeticLocal(2022, 1, 1, 0, 0, 59, 999999), dateArithmeticLocal(2022, 1, 1),
            U::seconds, 59 },
        { dateArithmeticLocal(2022, 1, 1), dateArithmeticLocal(2022, 1, 1, 0, 0, 59, 999999),
            U::seconds, -59 },
        { dateArithmeticLocal(2022, 1, 15), dateArithmeticLocal(2022, 1, 1), U::weeks, 2 },
        { dateArithmeticLocal(2022, 1, 14), dateArithmeticLocal(2022, 1, 1), U::weeks, 1 },
        { dateArithmeticLocal(2022, 1, 1), dateArithmeticLocal(2022, 1, 14), U::weeks, -1 },
        { dateArithmeticLocal(2022, 1, 1), dateArithmeticLocal(2022, 1, 7), U::weeks, 0 },
        // Elapsed time: the day of the spring change has 23 hours, the autumn one 25.
        { dateArithmeticLocal(2024, 4, 1), dateArithmeticLocal(2024, 3, 31), U::days, 0 },
        { dateArithmeticLocal(2024, 4, 1), dateArithmeticLocal(2024, 3, 31), U::hours, 23 },
        { dateArithmeticLocal(2024, 10, 28), dateArithmeticLocal(2024, 10, 27), U::days, 1 },
        { dateArithmeticLocal(2024, 10, 28), dateArithmeticLocal(2024, 10, 27), U::hours, 25 },
        { dateArithmeticLocal(2024, 4, 7), dateArithmeticLocal(2024, 3, 31), U::weeks, 0 },
        // The month algorithm's worked cases.
        { dateArithmeticLocal(2024, 3, 15), dateArithmeticLocal(2024, 1, 15), U::months, 2 },
        { dateArithmeticLocal(2024, 3, 1), dateArithmeticLocal(2024, 1, 31), U::months, 1 },
        { dateArithmeticLocal(2024, 2, 29), dateArithmeticLocal(2024, 1, 31), U::months, 1 },
        { dateArithmeticLocal(2024, 1, 31), dateArithmeticLocal(2024, 3, 1), U::months, -1 },
        { dateArithmeticLocal(2023, 12, 31), dateArithmeticLocal(2022, 1, 1), U::years, 1 },
        { dateArithmeticLocal(2022, 1, 1), dateArithmeticLocal(2023, 12, 31), U::years, -1 },
        { dateArithmeticLocal(2023, 12, 31), dateArithmeticLocal(2022, 1, 1), U::months, 23 },
        { dateArithmeticLocal(2024, 1, 1), dateArithmeticLocal(2021, 1, 1), U::years, 3 },
        { dateArithmeticLocal(2024, 1, 16), dateArithmeticLocal(2024, 1, 1), U::months, 0 },
        // Equal dates give 0, never -0.
        { dateArithmeticLocal(2024, 5, 5), dateArithmeticLocal(2024, 5, 5), U::months, 0 },
        { dateArithmeticLocal(2024, 5, 5), dateArithmeticLocal(2024, 5, 5), U::years, 0 },
        { dateArithmeticLocal(2024, 5, 5), dateArithmeticLocal(2024, 5, 5), U::days, 0 },
        { dateArithmeticLocal(2024, 1, 1), dateArithmeticLocal(2024, 1, 16), U::months, 0 },
        // A local and a UTC date-time of one instant are the same moment.
        { dateArithmeticLocal(2024, 1, 1, 1), utc(2024, 1, 1), U::seconds, 0 },
        { latest(), earliest(), U::days, 200'000'000 },
    };
}

INSTANTIATE_TEST_SUITE_P(DateArithmetic, DateBetweenCases, testing::ValuesIn(betweenCases()));

// --- STARTOF ----------------------------------------------------------------------------

struct StartOfCase {
    DateTime date;
    StartOfUnit unit;
    const char *expected;
};

void PrintTo(const StartOfCase &c, std::ostream *os)
{
    *os << text(c.date) << " unit " << int(c.unit) << " -> " << c.expected;
}

class StartOfCases : public DateArithmetic, public testing::WithParamInterface<StartOfCase> {};

TEST_P(StartOfCases, GoesBackToTheUnitsFirstMoment)
{
    const StartOfCase &c = GetParam();
    // The text check also covers the UTC flag and the one row whose start lies before the range.
    EXPECT_EQ(text(startOf(c.date, c.unit)), c.expected);
}

std::vector<StartOfCase> startOfCases()
{
    BerlinZone zone;
    using U = StartOfUnit;
    // The fraction of a second gives the seconds unit something to drop: 45.123456 must become
    // 45.000.
    const DateTime wednesday = dateArithmeticLocal(2024, 1, 10, 15, 30, 45, 123456);
    // Saturday and Sunday are where the three kinds of week part. Saturday 13 opens its own
    // weeksSat week, Sunday 14 opens its own weeksSun week, and both still belong to the Monday
    // week of January 8.
    const DateTime saturday = dateArithmeticLocal(2024, 1, 13, 9);
    const DateTime sunday = dateArithmeticLocal(2024, 1, 14, 9);
    // Stepping back in hours would miss midnight in autumn too: from 2024-11-02 00:00, six times
    // 24 hours lead to 01:00 on October 27, as that day has 25 hours. The earliest moment is a
    // Tuesday at 00:00 UTC, so the Monday that starts its week is out of range. The latest moment
    // is itself a midnight, so its day start is still valid.
    return {
        { dateArithmeticLocal(2022, 1, 3), U::months, "2022-01-01 00:00:00.000" },
        { wednesday, U::years, "2024-01-01 00:00:00.000" },
        { wednesday, U::months, "2024-01-01 00:00:00.000" },
        { wednesday, U::weeks, "2024-01-08 00:00:00.000" },
        { wednesday, U::weeksSun, "2024-01-07 00:00:00.000" },
        { wednesday, U::weeksSat, "2024-01-06 00:00:00.000" },
        { wednesday, U::days, "2024-01-10 00:00:00.000" },
        { wednesday, U::hours, "2024-01-10 15:00:00.000" },
        { wednesday, U::minutes, "2024-01-10 15:30:00.000" },
        { wednesday, U::seconds, "2024-01-10 15:30:45.000" },
        { saturday, U::weeks, "2024-01-08 00:00:00.000" },
        { saturday, U::weeksSun, "2024-01-07 00:00:00.000" },
        { saturday, U::weeksSat, "2024-01-13 00:00:00.000" },
        { sunday, U::weeks, "2024-01-08 00:00:00.000" },
        { sunday, U::weeksSun, "2024-01-14 00:00:00.000" },
        { sunday, U::weeksSat, "2024-01-13 00:00:00.000" },
        { dateArithmeticLocal(2024, 1, 8), U::weeks, "2024-01-08 00:00:00.000" },
        { dateArithmeticLocal(2024, 1, 12, 23, 59, 59, 999999), U::weeksSat,
            "2024-01-06 00:00:00.000" },
        // Weeks step back whole calendar days: the 23-hour 2024-03-31 inside the week does
        // not pull the start onto Saturday the 30th.
        { dateArithmeticLocal(2024, 4, 1, 0, 30), U::weeksSun, "2024-03-31 00:00:00.000" },
        { dateArithmeticLocal(2024, 4, 1, 0, 30), U::weeksSat, "2024-03-30 00:00:00.000" },
        { dateArithmeticLocal(2024, 4, 1, 0, 30), U::weeks, "2024-04-01 00:00:00.000" },
        { dateArithmeticLocal(2024, 4, 6, 23, 30), U::weeks, "2024-04-01 00:00:00.000" },
        { dateArithmeticLocal(2024, 4, 2, 0, 30), U::weeks, "2024-04-01 00:00:00.000" },
        { dateArithmeticLocal(2024, 3, 31, 23, 30), U::weeks, "2024-03-25 00:00:00.000" },
        { dateArithmeticLocal(2024, 10, 28, 0, 30), U::weeksSun, "2024-10-27 00:00:00.000" },
        { dateArithmeticLocal(2024, 10, 29, 23, 30), U::weeks, "2024-10-28 00:00:00.000" },
        { dateArithmeticLocal(2024, 11, 2, 23, 30), U::weeksSun, "2024-10-27 00:00:00.000" },
        { dateArithmeticLocal(2024, 3, 31, 12), U::days, "2024-03-31 00:00:00.000" },
        { dateArithmeticLocal(2024, 10, 27, 12), U::days, "2024-10-27 00:00:00.000" },
        { dateArithmeticLocal(2024, 3, 31, 3, 15), U::hours, "2024-03-31 03:00:00.000" },
        // The UTC flag is kept and UTC fields are used.
        { utc(2024, 1, 10, 23, 30), U::days, "2024-01-10 00:00:00.000Z" },
        { utc(2024, 1, 10, 23, 30), U::weeks, "2024-01-08 00:00:00.000Z" },
        { utc(2024, 1, 14, 23, 30), U::weeksSun, "2024-01-14 00:00:00.000Z" },
        { utc(2024, 5, 10, 23, 30), U::years, "2024-01-01 00:00:00.000Z" },
        { utc(2024, 5, 10, 23, 30), U::months, "2024-05-01 00:00:00.000Z" },
        { utc(2024, 5, 10, 23, 30, 12), U::hours, "2024-05-10 23:00:00.000Z" },
        { latest(), U::days, "275760-09-13 00:00:00.000Z" },
        { earliest(), U::weeks, "none" },
    };
}

INSTANTIATE_TEST_SUITE_P(DateArithmetic, StartOfCases, testing::ValuesIn(startOfCases()));

TEST_F(DateArithmetic, StartOfHourStaysInTheRepeatedAutumnHour)
{
    // 02:40 winter time on 2024-10-27 (01:40 UTC) starts its hour at 02:00 winter time.
    const DateTime second = *DateTime::fromMicroseconds(
        dateArithmeticLocal(2024, 10, 27, 2, 40).microsecondsSinceEpoch() + 3'600'000'000);
    // Confirms the setup first: the helper gives the first 02:40, which is 00:40 UTC, and the
    // added 3,600,000,000 microseconds lead to the second one.
    EXPECT_EQ(second.toUtc().defaultText(), u"2024-10-27 01:40:00.000Z"_s);
    // Rebuilding 02:00 from local fields would pick its first occurrence, 00:00 UTC, an hour too
    // early. The start must stay in the same pass through the hour as the input.
    EXPECT_EQ(
        startOf(second, StartOfUnit::hours)->toUtc().defaultText(), u"2024-10-27 01:00:00.000Z"_s);
    EXPECT_EQ(startOf(second, StartOfUnit::minutes)->toUtc().defaultText(),
        u"2024-10-27 01:40:00.000Z"_s);
}

// Uses no fixture because it needs a zone other than Berlin, and so it sets and resets the zone
// itself.
TEST(DateArithmeticZones, MissingMidnightStartsTheDayAtTheChange)
{
    // Santiago moved its clocks from 24:00 to 01:00 on 2023-09-02, so 2023-09-03 00:00 does
    // not exist there.
    ASSERT_TRUE(LocalZone::setCurrent(u"America/Santiago"_s));
    // Noon is an ordinary time on that day; only the midnight that startOf looks for is missing.
    const auto start = startOf(dateArithmeticLocal(2023, 9, 3, 12), StartOfUnit::days);
    EXPECT_EQ(text(start), "2023-09-03 01:00:00.000");
    // Has to be reached by hand, as no guard object does it. The check above is an EXPECT, so a
    // mismatch does not skip this line.
    LocalZone::reset();
}

// --- calendar days ----------------------------------------------------------------------

TEST_F(DateArithmetic, CompareDaysUsesEachDatesOwnZone)
{
    EXPECT_EQ(
        compareDays(dateArithmeticLocal(2024, 1, 1, 8), dateArithmeticLocal(2024, 1, 1, 20)), 0);
    // Two hours apart, yet on different calendar days. Elapsed time plays no part in this
    // comparison.
    EXPECT_EQ(
        compareDays(dateArithmeticLocal(2024, 1, 2, 1), dateArithmeticLocal(2024, 1, 1, 23)), 1);
    EXPECT_EQ(
        compareDays(dateArithmeticLocal(2024, 1, 1, 23), dateArithmeticLocal(2024, 1, 2, 1)), -1);
    // 23:30 UTC is already the next day in Berlin, but a UTC date-time has UTC fields.
    EXPECT_EQ(compareDays(utc(2024, 1, 1, 23, 30), dateArithmeticLocal(2024, 1, 1, 12)), 0);
    // The same moment as in the check before, but converted to local time it reads 00:30 on
    // January 2, so it is now a day ahead.
    EXPECT_EQ(
        compareDays(utc(2024, 1, 1, 23, 30).toLocal(), dateArithmeticLocal(2024, 1, 1, 12)), 1);
}

// The calendar days as the date fields give them: what compareDays must agree with.
int compareByFields(const DateTime &a, const DateTime &b)
{
    // Each date is split into fields by its own zone flag, and daysFromCivil turns year, month and
    // day into one day number. A single comparison then works across month and year ends.
    const DateTime::Fields fa = a.fields();
    const DateTime::Fields fb = b.fields();
    const int64_t dayA = daysFromCivil(fa.year, fa.month, fa.day);
    const int64_t dayB = daysFromCivil(fb.year, fb.month, fb.day);
    // Gives exactly -1, 0 or 1, because the test below compares this number with the result of
    // compareDays for equality.
    return dayA < dayB ? -1 : (dayA > dayB ? 1 : 0);
}

TEST_F(DateArithmetic, CompareDaysAgreesWithTheDateFields)
{
    // Twelve hours inside the limits is more than Berlin's distance from UTC, so the local clock
    // at these moments stays within the range as well.
    const int64_t edge = DateTime::maxMicroseconds - 12 * 3'600'000'000LL;
    // The values around zero matter for rounding. One microsecond before the epoch is still
    // 1969-12-31 in UTC, so dividing toward zero would put it on the wrong day, while in Berlin
    // the same moment is already 1970-01-01.
    const std::vector<DateTime> moments = {
        dateArithmeticLocal(2024, 1, 1),
        dateArithmeticLocal(2024, 1, 1, 23, 59, 59),
        utc(2024, 1, 1),
        utc(2023, 12, 31, 23),
        dateArithmeticLocal(1969, 12, 31, 23, 30),
        utc(1969, 12, 31, 23, 59, 59),
        dateArithmeticLocal(1970, 1, 1),
        dateArithmeticLocal(-4712, 3, 1, 5),
        utc(-1, 2, 29),
        dateArithmeticLocal(2024, 3, 31, 2, 30),
        dateArithmeticLocal(9999, 12, 31),
        *DateTime::fromMicroseconds(edge, true),
        *DateTime::fromMicroseconds(-edge, true),
        *DateTime::fromMicroseconds(edge),
        *DateTime::fromMicroseconds(-edge),
        *DateTime::fromMicroseconds(-1, true),
        *DateTime::fromMicroseconds(-1),
        *DateTime::fromMicroseconds(0, true),
    };
    // Pairs each moment with each other one and with itself, so both orders and equality are
    // covered, and local dates meet UTC ones.
    for (const DateTime &a : moments) {
        for (const DateTime &b : moments)
            EXPECT_EQ(compareDays(a, b), compareByFields(a, b)) << text(a) << " " << text(b);
    }
}

// --- unit names and the clock -----------------------------------------------------------

TEST(DateUnits, NamesAreExactLowerCasePlurals)
{
    EXPECT_EQ(dateAddUnit(u"months"_s), DateAddUnit::months);
    EXPECT_EQ(dateAddUnit(u"seconds"_s), DateAddUnit::seconds);
    // The three lookups accept different names. Years are known to dateBetweenUnit and startOfUnit
    // but not here, and the weeks with a named first day exist only for startOfUnit.
    EXPECT_FALSE(dateAddUnit(u"years"_s));
    EXPECT_FALSE(dateAddUnit(u"Days"_s));
    EXPECT_FALSE(dateAddUnit(u"day"_s));
    EXPECT_FALSE(dateAddUnit(u"weeks-sun"_s));
    // A null string must give no unit, just like an unknown name.
    EXPECT_FALSE(dateAddUnit(QString()));
    EXPECT_EQ(dateBetweenUnit(u"years"_s), DateBetweenUnit::years);
    EXPECT_EQ(dateBetweenUnit(u"weeks"_s), DateBetweenUnit::weeks);
    EXPECT_FALSE(dateBetweenUnit(u"weeks-sat"_s));
    // Names are not trimmed, so a leading space makes them unknown.
    EXPECT_FALSE(dateBetweenUnit(u" days"_s));
    EXPECT_EQ(startOfUnit(u"weeks-sun"_s), StartOfUnit::weeksSun);
    EXPECT_EQ(startOfUnit(u"weeks-sat"_s), StartOfUnit::weeksSat);
    EXPECT_EQ(startOfUnit(u"years"_s), StartOfUnit::years);
    EXPECT_FALSE(startOfUnit(u"weeks-mon"_s));
    EXPECT_FALSE(startOfUnit(u"WEEKS"_s));
}

TEST(DateClockTest, TestsPinNowAndGetTheSystemClockBack)
{
    // Pinned as UTC on purpose of the check below: the clock must keep the moment but hand it out
    // as a local date.
    const DateTime pinned = *DateTime::fromFields(2023, 1, 1, 12, 22, 23, 0, 0, true);
    DateClock::setFixed(pinned);
    // Compares the moment rather than the text, so the result does not depend on the machine's
    // zone.
    EXPECT_EQ(DateClock::now().microsecondsSinceEpoch(), pinned.microsecondsSinceEpoch());
    EXPECT_FALSE(DateClock::now().isUtc());
    DateClock::reset();
    const DateTime before = DateTime::now();
    const DateTime now = DateClock::now();
    // Had reset left the pinned 2023 moment in place, it would lie before the system time read
    // just above.
    EXPECT_TRUE(now.isAtOrAfter(before));
    EXPECT_FALSE(now.isUtc());
}

} // namespace
