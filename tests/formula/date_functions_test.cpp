/*
 * Runs the date functions as users write them: a formula text is parsed and evaluated, and the
 * value or failure is reduced to one string that a table row can state. The fixture fixes the
 * zone, the clock and one UTC variable before each test and undoes the zone and clock afterwards,
 * since both are shared by the whole process. Six tables feed the same parameterized test, one for
 * each group of functions. The tests after them check what the string hides: the kind of a value,
 * the sign of a zero, the registry entries and the error stored for a wrong argument count.
 */
#include "formula/functions/date.h"
#include "formula/functions/date_clock.h"
#include "formula_fixture.h"
#include "platform/local_zone.h"

using namespace plenwick;
using namespace plenwick::testing_support;
using namespace Qt::StringLiterals;

namespace {

// Formulas evaluated in Europe/Berlin (2024-03-31 has 23 hours, 2024-10-27 has 25) with
// the clock at 2023-01-01 12:22:23.25 local. VAR("utc") is 2024-01-10 23:30 UTC, which is
// already 2024-01-11 00:30 in Berlin; VAR("nothing") is none.
class DateFunctions : public FormulaTest {
protected:
    // Google Test calls this before each test body, including each row of the tables. The base
    // class is set up first and torn down last, so its members are ready while the date state is
    // changed.
    void SetUp() override
    {
        FormulaTest::SetUp();
        // Must come before the clock is pinned, because the next line gives a wall time that is
        // read in the current zone. If the zone cannot be set, the fatal failure keeps the test
        // body from running, while TearDown still runs.
        ASSERT_TRUE(LocalZone::setCurrent(u"Europe/Berlin"_s));
        // The last argument is in milliseconds, so NOW() shows 12:22:23.250. It gives STARTOF with
        // seconds a fraction to drop.
        DateClock::setFixed(*DateTime::fromFields(2023, 1, 1, 12, 22, 23, 250));
        // The closing true makes this a UTC date. Its local day differs from its UTC day, so a
        // function that read the wrong fields would answer 11 instead of 10.
        variables.insert(u"utc"_s, *DateTime::fromFields(2024, 1, 10, 23, 30, 0, 0, 0, true));
    }
    // Undoes SetUp in reverse order. Without it a later test in the same process would still see
    // the pinned clock and zone.
    void TearDown() override
    {
        DateClock::reset();
        LocalZone::reset();
        FormulaTest::TearDown();
    }

    // The result's default text, or the kind of failure: "invalid" and the other fixed
    // messages for EvaluateException, "type error" and the like for the other kinds.
    std::string outcome(const QString &formula) const
    {
        // Handlers are tried in order. EvaluateException comes first so that its message is kept
        // in the string, and the second handler reduces other evaluation errors to their kind.
        // Other exception types pass through and fail the test.
        try {
            // The text also shows the kind of number: an integer prints as 2023 and a double as
            // 2.0. The tables rely on this, with whole fields for YEAR and doubles for
            // DATEBETWEEN.
            return evaluate(formula).defaultText().toStdString();
        } catch (const EvaluateException &e) {
            return "EvaluateException " + e.message().toStdString();
        } catch (const EvaluationError &e) {
            switch (e.kind()) {
            case EvaluationError::Kind::type:
                return "type error";
            case EvaluationError::Kind::range:
                return "range error";
            case EvaluationError::Kind::missingValue:
                return "missing-value error";
            case EvaluationError::Kind::numberConversion:
                return "number-conversion error";
            // A kind without a case of its own still gives a string, so a row that expects
            // something else fails with a readable difference.
            default:
                return "other error";
            }
        }
    }
};

// Repeats the prefix that outcome writes, followed by the message. The two must be changed
// together.
const std::string invalid = "EvaluateException invalid";

struct DateFunctionsFormulaCase {
    QString formula;
    std::string expected;
};

// Shows the formula itself in the failure message, as the rows have only numbers for names.
void PrintTo(const DateFunctionsFormulaCase &c, std::ostream *os)
{
    *os << c.formula.toStdString() << " -> " << c.expected;
}

// One suite serves all tables. The first argument of each instantiation becomes a prefix of the
// test names and must differ between them.
class DateFormulaCases : public DateFunctions,
                         public testing::WithParamInterface<DateFunctionsFormulaCase> {};

TEST_P(DateFormulaCases, Evaluate)
{
    // A row that expects a failure needs no special treatment, as outcome has already turned it
    // into text.
    EXPECT_EQ(outcome(GetParam().formula), GetParam().expected);
}

// Omitted fields are the first month, the first day and midnight. Fractions are cut toward zero,
// so day -1.5 is day -1: day 0 is December 31, and day -1 is December 30. A year of 4 stays year 4
// and is not moved into a century. The failures differ by cause: a huge but finite number is a
// range error, a division by zero gives a number-conversion error, a text, boolean, none or date
// is a type error, and a wrong number of arguments is "invalid".
INSTANTIATE_TEST_SUITE_P(Date, DateFormulaCases,
    testing::Values(DateFunctionsFormulaCase { u"DATE(2022, 1, 1)"_s, "2022-01-01 00:00:00.000" },
        DateFunctionsFormulaCase { u"DATE(2024, 2, 30)"_s, "2024-03-01 00:00:00.000" },
        DateFunctionsFormulaCase { u"DATE(2023, 13, 1)"_s, "2024-01-01 00:00:00.000" },
        DateFunctionsFormulaCase { u"DATE(2023, 3, 0)"_s, "2023-02-28 00:00:00.000" },
        DateFunctionsFormulaCase { u"DATE(2023, 0, 1)"_s, "2022-12-01 00:00:00.000" },
        DateFunctionsFormulaCase { u"DATE(2023, -1, 1)"_s, "2022-11-01 00:00:00.000" },
        DateFunctionsFormulaCase { u"DATE(2023, 1, -1.5)"_s, "2022-12-30 00:00:00.000" },
        DateFunctionsFormulaCase { u"DATE(2023, 1, 1, 24)"_s, "2023-01-02 00:00:00.000" },
        DateFunctionsFormulaCase { u"DATE(2023, 1, 1, -1)"_s, "2022-12-31 23:00:00.000" },
        DateFunctionsFormulaCase { u"DATE(2023, 1, 1, 0, -1)"_s, "2022-12-31 23:59:00.000" },
        DateFunctionsFormulaCase { u"DATE(2023, 1, 1, 0, 0, -1)"_s, "2022-12-31 23:59:59.000" },
        DateFunctionsFormulaCase { u"DATE(2023, 1, 1, 17, 12, 26)"_s, "2023-01-01 17:12:26.000" },
        DateFunctionsFormulaCase { u"DATE(2023.9)"_s, "2023-01-01 00:00:00.000" },
        DateFunctionsFormulaCase { u"DATE(-2023.9)"_s, "-2023-01-01 00:00:00.000" },
        DateFunctionsFormulaCase { u"DATE(LEN(\"abcd\"))"_s, "0004-01-01 00:00:00.000" },
        DateFunctionsFormulaCase { u"DATE(2024, 3, 31, 2, 30)"_s, "2024-03-31 03:30:00.000" },
        DateFunctionsFormulaCase { u"DATE(275760, 9, 13, 2)"_s, "275760-09-13 02:00:00.000" },
        DateFunctionsFormulaCase { u"DATE(275760, 9, 13, 2, 0, 1)"_s, "range error" },
        DateFunctionsFormulaCase { u"DATE(-271821, 4, 19)"_s, "range error" },
        DateFunctionsFormulaCase { u"DATE(1000000000000000)"_s, "range error" },
        DateFunctionsFormulaCase {
            u"DATE(2023, 1, 1, 1000000000000000000000000)"_s, "range error" },
        DateFunctionsFormulaCase { u"DATE(\"2023\")"_s, "type error" },
        DateFunctionsFormulaCase { u"DATE(TRUE)"_s, "type error" },
        DateFunctionsFormulaCase { u"DATE(VAR(\"nothing\"))"_s, "type error" },
        DateFunctionsFormulaCase { u"DATE(2023, DATE(2023))"_s, "type error" },
        DateFunctionsFormulaCase { u"DATE(0 / 0)"_s, "number-conversion error" },
        DateFunctionsFormulaCase { u"DATE(2023, 1 / 0)"_s, "number-conversion error" },
        DateFunctionsFormulaCase { u"DATE()"_s, invalid },
        DateFunctionsFormulaCase { u"DATE(1, 2, 3, 4, 5, 6, 7)"_s, invalid }));

// Weekdays run from Monday as 1 to Sunday as 7: 2023-01-01 was a Sunday and 2024-04-01 a Monday.
// Month 14 of 2023 is February 2024, so MONTH gives 2. Unlike DATE, these functions read a text as
// a date; a text that does not fit the template, a number or a boolean is "invalid", while none is
// a missing value. The UTC variable is Wednesday the 10th at 23:30, though Berlin already has
// Thursday.
INSTANTIATE_TEST_SUITE_P(NowAndFields, DateFormulaCases,
    testing::Values(DateFunctionsFormulaCase { u"NOW()"_s, "2023-01-01 12:22:23.250" },
        DateFunctionsFormulaCase { u"TODAY()"_s, "2023-01-01 00:00:00.000" },
        DateFunctionsFormulaCase { u"YEAR(DATE(2023, 1, 1))"_s, "2023" },
        DateFunctionsFormulaCase { u"MONTH(DATE(2023, 1, 1))"_s, "1" },
        DateFunctionsFormulaCase { u"DAY(DATE(2023, 1, 1))"_s, "1" },
        DateFunctionsFormulaCase { u"WEEKDAY(DATE(2023, 1, 1))"_s, "7" },
        DateFunctionsFormulaCase { u"WEEKDAY(DATE(2024, 4, 1))"_s, "1" },
        DateFunctionsFormulaCase { u"HOUR(DATE(2023, 1, 1, 17, 12))"_s, "17" },
        DateFunctionsFormulaCase { u"MINUTE(DATE(2023, 1, 1, 17, 12))"_s, "12" },
        DateFunctionsFormulaCase { u"SECOND(DATE(2023, 1, 1, 17, 12, 26))"_s, "26" },
        DateFunctionsFormulaCase { u"MONTH(DATE(2023, 14, 1))"_s, "2" },
        DateFunctionsFormulaCase { u"YEAR(NOW())"_s, "2023" },
        DateFunctionsFormulaCase { u"HOUR(NOW())"_s, "12" },
        // Texts are read with the default date template.
        DateFunctionsFormulaCase { u"YEAR(\"2023-05-01T10:20:30\")"_s, "2023" },
        DateFunctionsFormulaCase { u"MONTH(\"2023-05-01T10:20:30\")"_s, "5" },
        DateFunctionsFormulaCase { u"HOUR(\"2023-05-01T10:20:30\")"_s, "10" },
        DateFunctionsFormulaCase { u"SECOND(\"2023-05-01T10:20:30\")"_s, "30" },
        DateFunctionsFormulaCase { u"YEAR(\"1 May 2023\")"_s, invalid },
        DateFunctionsFormulaCase { u"YEAR(\"\")"_s, invalid },
        DateFunctionsFormulaCase { u"YEAR(45000)"_s, invalid },
        DateFunctionsFormulaCase { u"DAY(TRUE)"_s, invalid },
        DateFunctionsFormulaCase { u"YEAR(VAR(\"nothing\"))"_s, "missing-value error" },
        // A UTC date-time shows its UTC fields.
        DateFunctionsFormulaCase { u"DAY(VAR(\"utc\"))"_s, "10" },
        DateFunctionsFormulaCase { u"HOUR(VAR(\"utc\"))"_s, "23" },
        DateFunctionsFormulaCase { u"WEEKDAY(VAR(\"utc\"))"_s, "3" }));

// The amount is converted to a number, so "2" counts as 2 and TRUE as 1, while "x" is "invalid".
// What none causes depends on its place: as a date or an amount it is a missing value, as a unit
// it is "invalid" like an unknown name. An infinite amount is a number-conversion error, but a
// huge finite one is a range error. Adding a day to 275760-09-13 00:00 in Berlin passes the limit,
// which falls at 02:00 local time on that same day.
INSTANTIATE_TEST_SUITE_P(DateAdd, DateFormulaCases,
    testing::Values(DateFunctionsFormulaCase { u"DATEADD(DATE(2022, 1, 1), 1, \"days\")"_s,
                        "2022-01-02 00:00:00.000" },
        DateFunctionsFormulaCase {
            u"DATEADD(DATE(2024, 1, 31), 1, \"months\")"_s, "2024-02-29 00:00:00.000" },
        DateFunctionsFormulaCase {
            u"DATEADD(DATE(2023, 1, 31), 1, \"months\")"_s, "2023-02-28 00:00:00.000" },
        DateFunctionsFormulaCase {
            u"DATEADD(DATE(2024, 3, 31), -1, \"months\")"_s, "2024-02-29 00:00:00.000" },
        DateFunctionsFormulaCase {
            u"DATEADD(DATE(2024, 3, 31), -13, \"months\")"_s, "2023-02-28 00:00:00.000" },
        DateFunctionsFormulaCase {
            u"DATEADD(DATE(2024, 1, 31, 10, 30), 1, \"months\")"_s, "2024-02-29 10:30:00.000" },
        DateFunctionsFormulaCase {
            u"DATEADD(DATE(2024, 1, 10), 1.9, \"days\")"_s, "2024-01-11 00:00:00.000" },
        DateFunctionsFormulaCase {
            u"DATEADD(DATE(2024, 1, 10), -1.9, \"days\")"_s, "2024-01-09 00:00:00.000" },
        DateFunctionsFormulaCase {
            u"DATEADD(DATE(2024, 1, 10), 1, \"weeks\")"_s, "2024-01-17 00:00:00.000" },
        DateFunctionsFormulaCase {
            u"DATEADD(DATE(2024, 1, 10), 90, \"minutes\")"_s, "2024-01-10 01:30:00.000" },
        DateFunctionsFormulaCase {
            u"DATEADD(DATE(2024, 1, 10), -1, \"seconds\")"_s, "2024-01-09 23:59:59.000" },
        DateFunctionsFormulaCase {
            u"DATEADD(DATE(2022, 1, 1), \"2\", \"days\")"_s, "2022-01-03 00:00:00.000" },
        DateFunctionsFormulaCase {
            u"DATEADD(DATE(2022, 1, 1), TRUE, \"days\")"_s, "2022-01-02 00:00:00.000" },
        DateFunctionsFormulaCase {
            u"DATEADD(\"2022-01-01T10:00:00\", 1, \"hours\")"_s, "2022-01-01 11:00:00.000" },
        // Elapsed days shift the clock across the changes; calendar months do not.
        DateFunctionsFormulaCase {
            u"DATEADD(DATE(2024, 3, 30, 12), 1, \"days\")"_s, "2024-03-31 13:00:00.000" },
        DateFunctionsFormulaCase {
            u"DATEADD(DATE(2024, 10, 26, 12), 1, \"days\")"_s, "2024-10-27 11:00:00.000" },
        DateFunctionsFormulaCase {
            u"DATEADD(DATE(2024, 3, 31, 1, 30), 1, \"hours\")"_s, "2024-03-31 03:30:00.000" },
        DateFunctionsFormulaCase {
            u"DATEADD(DATE(2024, 3, 15, 12), 1, \"months\")"_s, "2024-04-15 12:00:00.000" },
        // The UTC flag is kept.
        DateFunctionsFormulaCase {
            u"DATEADD(VAR(\"utc\"), 1, \"days\")"_s, "2024-01-11 23:30:00.000Z" },
        DateFunctionsFormulaCase {
            u"DATEADD(VAR(\"utc\"), 1, \"months\")"_s, "2024-02-10 23:30:00.000Z" },
        DateFunctionsFormulaCase { u"DATEADD(DATE(2022, 1, 1), 1, \"years\")"_s, invalid },
        DateFunctionsFormulaCase { u"DATEADD(DATE(2022, 1, 1), 1, \"Days\")"_s, invalid },
        DateFunctionsFormulaCase { u"DATEADD(DATE(2022, 1, 1), 1, \"weeks-sun\")"_s, invalid },
        DateFunctionsFormulaCase { u"DATEADD(DATE(2022, 1, 1), 1, VAR(\"nothing\"))"_s, invalid },
        DateFunctionsFormulaCase { u"DATEADD(DATE(2022, 1, 1), \"x\", \"days\")"_s, invalid },
        DateFunctionsFormulaCase { u"DATEADD(1, 1, \"days\")"_s, invalid },
        DateFunctionsFormulaCase {
            u"DATEADD(VAR(\"nothing\"), 1, \"days\")"_s, "missing-value error" },
        DateFunctionsFormulaCase {
            u"DATEADD(DATE(2022, 1, 1), VAR(\"nothing\"), \"days\")"_s, "missing-value error" },
        DateFunctionsFormulaCase {
            u"DATEADD(DATE(2022, 1, 1), 0 / 0, \"days\")"_s, "number-conversion error" },
        DateFunctionsFormulaCase {
            u"DATEADD(DATE(2022, 1, 1), 1 / 0, \"months\")"_s, "number-conversion error" },
        DateFunctionsFormulaCase { u"DATEADD(DATE(275760, 9, 13), 1, \"days\")"_s, "range error" },
        DateFunctionsFormulaCase {
            u"DATEADD(DATE(2022, 1, 1), 1000000000000000000000000, \"seconds\")"_s,
            "range error" }));

// The first date minus the second, cut toward zero and given as a double, hence "2.0". January 1
// to 14 is 13 days, so one week. In the row with the UTC variable, 23:30 UTC is 00:30 on January
// 11 in Berlin, 30 minutes after the second date, so a local and a UTC date can be mixed. The week
// names with a first day are refused here, as a length of time has no first day.
INSTANTIATE_TEST_SUITE_P(DateBetween, DateFormulaCases,
    testing::Values(
        DateFunctionsFormulaCase {
            u"DATEBETWEEN(DATE(2022, 1, 3), DATE(2022, 1, 1), \"days\")"_s, "2.0" },
        DateFunctionsFormulaCase {
            u"DATEBETWEEN(DATE(2022, 1, 1), DATE(2022, 1, 3), \"days\")"_s, "-2.0" },
        DateFunctionsFormulaCase {
            u"DATEBETWEEN(DATE(2022, 1, 1, 12), DATE(2022, 1, 1), \"days\")"_s, "0.0" },
        DateFunctionsFormulaCase {
            u"DATEBETWEEN(DATE(2022, 1, 1), DATE(2022, 1, 1, 12), \"days\")"_s, "0.0" },
        DateFunctionsFormulaCase {
            u"DATEBETWEEN(DATE(2022, 1, 1, 12), DATE(2022, 1, 1), \"hours\")"_s, "12.0" },
        DateFunctionsFormulaCase {
            u"DATEBETWEEN(DATE(2022, 1, 1, 12), DATE(2022, 1, 1), \"minutes\")"_s, "720.0" },
        DateFunctionsFormulaCase {
            u"DATEBETWEEN(DATE(2022, 1, 1, 0, 1), DATE(2022, 1, 1), \"seconds\")"_s, "60.0" },
        DateFunctionsFormulaCase {
            u"DATEBETWEEN(DATE(2022, 1, 15), DATE(2022, 1, 1), \"weeks\")"_s, "2.0" },
        DateFunctionsFormulaCase {
            u"DATEBETWEEN(DATE(2022, 1, 1), DATE(2022, 1, 14), \"weeks\")"_s, "-1.0" },
        DateFunctionsFormulaCase {
            u"DATEBETWEEN(DATE(2024, 3, 15), DATE(2024, 1, 15), \"months\")"_s, "2.0" },
        DateFunctionsFormulaCase {
            u"DATEBETWEEN(DATE(2024, 3, 1), DATE(2024, 1, 31), \"months\")"_s, "1.0" },
        DateFunctionsFormulaCase {
            u"DATEBETWEEN(DATE(2024, 2, 29), DATE(2024, 1, 31), \"months\")"_s, "1.0" },
        DateFunctionsFormulaCase {
            u"DATEBETWEEN(DATE(2024, 1, 31), DATE(2024, 3, 1), \"months\")"_s, "-1.0" },
        DateFunctionsFormulaCase {
            u"DATEBETWEEN(DATE(2023, 12, 31), DATE(2022, 1, 1), \"months\")"_s, "23.0" },
        DateFunctionsFormulaCase {
            u"DATEBETWEEN(DATE(2023, 12, 31), DATE(2022, 1, 1), \"years\")"_s, "1.0" },
        DateFunctionsFormulaCase {
            u"DATEBETWEEN(DATE(2022, 1, 1), DATE(2023, 12, 31), \"years\")"_s, "-1.0" },
        // Equal dates and parts of a unit below zero give 0, not -0.
        DateFunctionsFormulaCase {
            u"DATEBETWEEN(DATE(2024, 5, 5), DATE(2024, 5, 5), \"months\")"_s, "0.0" },
        DateFunctionsFormulaCase {
            u"DATEBETWEEN(DATE(2024, 5, 5), DATE(2024, 5, 5), \"years\")"_s, "0.0" },
        DateFunctionsFormulaCase {
            u"DATEBETWEEN(DATE(2024, 1, 1), DATE(2024, 1, 16), \"months\")"_s, "0.0" },
        // Elapsed time across the changes: a 23-hour and a 25-hour day.
        DateFunctionsFormulaCase {
            u"DATEBETWEEN(DATE(2024, 4, 1), DATE(2024, 3, 31), \"days\")"_s, "0.0" },
        DateFunctionsFormulaCase {
            u"DATEBETWEEN(DATE(2024, 4, 1), DATE(2024, 3, 31), \"hours\")"_s, "23.0" },
        DateFunctionsFormulaCase {
            u"DATEBETWEEN(DATE(2024, 10, 28), DATE(2024, 10, 27), \"days\")"_s, "1.0" },
        DateFunctionsFormulaCase {
            u"DATEBETWEEN(DATE(2024, 10, 28), DATE(2024, 10, 27), \"hours\")"_s, "25.0" },
        DateFunctionsFormulaCase {
            u"DATEBETWEEN(\"2022-01-03T00:00:00\", DATE(2022, 1, 1), \"days\")"_s, "2.0" },
        DateFunctionsFormulaCase {
            u"DATEBETWEEN(VAR(\"utc\"), DATE(2024, 1, 11), \"minutes\")"_s, "30.0" },
        DateFunctionsFormulaCase {
            u"DATEBETWEEN(DATE(2022, 1, 1), DATE(2022, 1, 1), \"weeks-sun\")"_s, invalid },
        DateFunctionsFormulaCase {
            u"DATEBETWEEN(DATE(2022, 1, 1), DATE(2022, 1, 1), \"Days\")"_s, invalid },
        DateFunctionsFormulaCase { u"DATEBETWEEN(DATE(2022, 1, 1), \"x\", \"days\")"_s, invalid },
        DateFunctionsFormulaCase { u"DATEBETWEEN(DATE(2022, 1, 1), 3, \"days\")"_s, invalid },
        DateFunctionsFormulaCase {
            u"DATEBETWEEN(VAR(\"nothing\"), DATE(2022, 1, 1), \"days\")"_s, "missing-value error" },
        DateFunctionsFormulaCase { u"DATEBETWEEN(DATE(2022, 1, 1), VAR(\"nothing\"), \"days\")"_s,
            "missing-value error" }));

// Wednesday 2024-01-10 lies in the weeks that start on Monday 8, Sunday 7 and Saturday 6. On the
// weekend they part: Sunday 14 still belongs to the Monday week of the 8th but opens its own
// Sunday week, and Saturday 13 opens its own Saturday week. Unit names must match exactly, so
// "Weeks" and "weeks-mon" are "invalid", and so is a unit of none. A date of none is a missing
// value instead.
INSTANTIATE_TEST_SUITE_P(StartOf, DateFormulaCases,
    testing::Values(DateFunctionsFormulaCase { u"STARTOF(DATE(2022, 1, 3), \"months\")"_s,
                        "2022-01-01 00:00:00.000" },
        DateFunctionsFormulaCase {
            u"STARTOF(DATE(2024, 1, 10, 15, 30, 45), \"years\")"_s, "2024-01-01 00:00:00.000" },
        DateFunctionsFormulaCase {
            u"STARTOF(DATE(2024, 1, 10, 15, 30, 45), \"weeks\")"_s, "2024-01-08 00:00:00.000" },
        DateFunctionsFormulaCase {
            u"STARTOF(DATE(2024, 1, 10, 15, 30, 45), \"weeks-sun\")"_s, "2024-01-07 00:00:00.000" },
        DateFunctionsFormulaCase {
            u"STARTOF(DATE(2024, 1, 10, 15, 30, 45), \"weeks-sat\")"_s, "2024-01-06 00:00:00.000" },
        DateFunctionsFormulaCase {
            u"STARTOF(DATE(2024, 1, 10, 15, 30, 45), \"days\")"_s, "2024-01-10 00:00:00.000" },
        DateFunctionsFormulaCase {
            u"STARTOF(DATE(2024, 1, 10, 15, 30, 45), \"hours\")"_s, "2024-01-10 15:00:00.000" },
        DateFunctionsFormulaCase {
            u"STARTOF(DATE(2024, 1, 10, 15, 30, 45), \"minutes\")"_s, "2024-01-10 15:30:00.000" },
        DateFunctionsFormulaCase { u"STARTOF(NOW(), \"seconds\")"_s, "2023-01-01 12:22:23.000" },
        DateFunctionsFormulaCase {
            u"STARTOF(DATE(2024, 1, 14, 9), \"weeks\")"_s, "2024-01-08 00:00:00.000" },
        DateFunctionsFormulaCase {
            u"STARTOF(DATE(2024, 1, 14, 9), \"weeks-sun\")"_s, "2024-01-14 00:00:00.000" },
        DateFunctionsFormulaCase {
            u"STARTOF(DATE(2024, 1, 13, 9), \"weeks-sat\")"_s, "2024-01-13 00:00:00.000" },
        DateFunctionsFormulaCase {
            u"STARTOF(DATE(2024, 1, 13, 9), \"weeks-sun\")"_s, "2024-01-07 00:00:00.000" },
        // Whole calendar days back, though the 23-hour 2024-03-31 lies in between.
        DateFunctionsFormulaCase {
            u"STARTOF(DATE(2024, 4, 1, 0, 30), \"weeks-sun\")"_s, "2024-03-31 00:00:00.000" },
        DateFunctionsFormulaCase {
            u"STARTOF(DATE(2024, 4, 1, 0, 30), \"weeks-sat\")"_s, "2024-03-30 00:00:00.000" },
        DateFunctionsFormulaCase {
            u"STARTOF(DATE(2024, 10, 28, 0, 30), \"weeks-sun\")"_s, "2024-10-27 00:00:00.000" },
        DateFunctionsFormulaCase {
            u"STARTOF(\"2024-01-10T15:30:00\", \"days\")"_s, "2024-01-10 00:00:00.000" },
        // The UTC flag is kept and the UTC fields count.
        DateFunctionsFormulaCase {
            u"STARTOF(VAR(\"utc\"), \"days\")"_s, "2024-01-10 00:00:00.000Z" },
        DateFunctionsFormulaCase {
            u"STARTOF(VAR(\"utc\"), \"weeks\")"_s, "2024-01-08 00:00:00.000Z" },
        DateFunctionsFormulaCase {
            u"STARTOF(VAR(\"utc\"), \"hours\")"_s, "2024-01-10 23:00:00.000Z" },
        DateFunctionsFormulaCase { u"STARTOF(DATE(2024, 1, 10), \"Weeks\")"_s, invalid },
        DateFunctionsFormulaCase { u"STARTOF(DATE(2024, 1, 10), \"weeks-mon\")"_s, invalid },
        DateFunctionsFormulaCase { u"STARTOF(DATE(2024, 1, 10), VAR(\"nothing\"))"_s, invalid },
        DateFunctionsFormulaCase { u"STARTOF(5, \"days\")"_s, invalid },
        DateFunctionsFormulaCase {
            u"STARTOF(VAR(\"nothing\"), \"days\")"_s, "missing-value error" }));

// The third argument chooses what is compared: TRUE the exact moment, FALSE only the calendar day.
// So 08:00 is "greater or equal" to 20:00 of the same day with FALSE and not with TRUE. These
// functions convert nothing: a date text, a number or none in place of a date is a type error, and
// the third argument must be a real boolean, not 0 or "false". With FALSE each date uses its own
// zone, so the UTC variable falls on the 10th and the same moment in Berlin on the 11th.
INSTANTIATE_TEST_SUITE_P(Comparisons, DateFormulaCases,
    testing::Values(
        DateFunctionsFormulaCase {
            u"DTEQ(DATE(2024, 1, 1, 8), DATE(2024, 1, 1, 20), FALSE)"_s, "true" },
        DateFunctionsFormulaCase {
            u"DTEQ(DATE(2024, 1, 1, 8), DATE(2024, 1, 1, 20), TRUE)"_s, "false" },
        DateFunctionsFormulaCase {
            u"DTEQ(DATE(2024, 1, 1, 8), DATE(2024, 1, 1, 8), TRUE)"_s, "true" },
        DateFunctionsFormulaCase {
            u"DTGT(DATE(2024, 1, 2, 1), DATE(2024, 1, 1, 23), FALSE)"_s, "true" },
        DateFunctionsFormulaCase {
            u"DTGT(DATE(2024, 1, 2, 1), DATE(2024, 1, 1, 23), TRUE)"_s, "true" },
        DateFunctionsFormulaCase {
            u"DTGT(DATE(2024, 1, 1, 20), DATE(2024, 1, 1, 8), FALSE)"_s, "false" },
        DateFunctionsFormulaCase {
            u"DTGT(DATE(2024, 1, 1, 20), DATE(2024, 1, 1, 8), TRUE)"_s, "true" },
        DateFunctionsFormulaCase {
            u"DTGTE(DATE(2024, 1, 1, 8), DATE(2024, 1, 1, 20), FALSE)"_s, "true" },
        DateFunctionsFormulaCase {
            u"DTGTE(DATE(2024, 1, 1, 8), DATE(2024, 1, 1, 20), TRUE)"_s, "false" },
        DateFunctionsFormulaCase {
            u"DTLT(DATE(2024, 1, 1, 8), DATE(2024, 1, 1, 20), FALSE)"_s, "false" },
        DateFunctionsFormulaCase {
            u"DTLT(DATE(2024, 1, 1, 8), DATE(2024, 1, 1, 20), TRUE)"_s, "true" },
        DateFunctionsFormulaCase {
            u"DTLT(DATE(2024, 1, 1, 23), DATE(2024, 1, 2, 1), FALSE)"_s, "true" },
        DateFunctionsFormulaCase {
            u"DTLTE(DATE(2024, 1, 1, 20), DATE(2024, 1, 1, 8), FALSE)"_s, "true" },
        DateFunctionsFormulaCase {
            u"DTLTE(DATE(2024, 1, 1, 20), DATE(2024, 1, 1, 8), TRUE)"_s, "false" },
        DateFunctionsFormulaCase {
            u"DTLTE(DATE(2024, 1, 1, 8), DATE(2024, 1, 1, 8), TRUE)"_s, "true" },
        DateFunctionsFormulaCase {
            u"DTGTE(DATE(2024, 1, 1, 8), DATE(2024, 1, 1, 8), TRUE)"_s, "true" },
        // One instant, local and UTC: the same moment, but not the same calendar day.
        DateFunctionsFormulaCase {
            u"DTEQ(VAR(\"utc\"), DATE(2024, 1, 11, 0, 30), TRUE)"_s, "true" },
        DateFunctionsFormulaCase {
            u"DTEQ(VAR(\"utc\"), DATE(2024, 1, 11, 0, 30), FALSE)"_s, "false" },
        DateFunctionsFormulaCase {
            u"DTLT(VAR(\"utc\"), DATE(2024, 1, 11, 0, 30), FALSE)"_s, "true" },
        DateFunctionsFormulaCase {
            u"DTLT(DATE(2024, 1, 1), DATE(2024, 1, 2), \"false\")"_s, "type error" },
        DateFunctionsFormulaCase { u"DTLT(DATE(2024, 1, 1), DATE(2024, 1, 2), 0)"_s, "type error" },
        DateFunctionsFormulaCase {
            u"DTEQ(\"2024-01-01T00:00:00\", DATE(2024, 1, 1), TRUE)"_s, "type error" },
        DateFunctionsFormulaCase {
            u"DTEQ(DATE(2024, 1, 1), VAR(\"nothing\"), TRUE)"_s, "type error" },
        DateFunctionsFormulaCase { u"DTGT(1, DATE(2024, 1, 1), TRUE)"_s, "type error" }));

TEST_F(DateFunctions, EqualDatesGiveZeroWithoutSign)
{
    const Value zero = evaluate(u"DATEBETWEEN(DATE(2024, 5, 5), DATE(2024, 5, 5), \"months\")"_s);
    // Checked first with a fatal assertion, as the next line reads the value as a double.
    ASSERT_TRUE(zero.isDouble());
    // An equality check would accept -0.0 as well, so the sign bit is read directly.
    EXPECT_FALSE(std::signbit(zero.toDouble()));
    // Converting to a string gives "0", whereas the default text of the same value is "0.0", as
    // the rows above show. The two ways of printing a double are separate.
    EXPECT_EQ(Cast(zero).toStr().value, u"0"_s);
}

// Checks the kinds themselves, which the tables show only through the way a number is printed.
TEST_F(DateFunctions, FieldsAndDifferencesHaveTheirKinds)
{
    EXPECT_TRUE(evaluate(u"YEAR(DATE(2023))"_s).isInt());
    EXPECT_TRUE(evaluate(u"DATEBETWEEN(DATE(2023), DATE(2022), \"days\")"_s).isDouble());
    EXPECT_TRUE(evaluate(u"NOW()"_s).isDateTime());
    // The clock and the day start derived from it are local dates, even though the formulas can
    // also work with UTC ones.
    EXPECT_FALSE(evaluate(u"NOW()"_s).dateTime().isUtc());
    EXPECT_FALSE(evaluate(u"TODAY()"_s).dateTime().isUtc());
}

// Calls the function object without a parser or a registry lookup, with arguments that are
// ready-made values.
TEST_F(DateFunctions, DateSelectorCallsDateDirectly)
{
    Arguments args;
    // Five fields without a second, which must then count as 0. February 29 exists in 2024, so
    // nothing rolls over.
    for (const int64_t field : { 2024, 2, 29, 13, 5 })
        args.push_back(std::make_unique<ValueExpression>(field));
    CallState state;
    const ColumnIndex noColumns;
    const Variables noVariables;
    // Has no columns and no variables, which is enough here because the arguments are plain values
    // that look nothing up.
    const EvalContext empty(noColumns, {}, noVariables);
    EXPECT_EQ(Date().value(args, empty, state).defaultText(), u"2024-02-29 13:05:00.000"_s);
}

TEST_F(DateFunctions, TodayFollowsTheClocksLocalDay)
{
    // 23:30 UTC on 2023-06-30 is already 1 July in Berlin.
    DateClock::setFixed(*DateTime::fromFields(2023, 6, 30, 23, 30, 0, 0, 0, true));
    // The day is taken from the local clock. Cutting the UTC fields to midnight would give June
    // 30. The clock set here replaces the one from SetUp, and TearDown resets it.
    EXPECT_EQ(outcome(u"TODAY()"_s), "2023-07-01 00:00:00.000");
    // Berlin is two hours ahead of UTC in summer, so 23:30 becomes 01:30 on the next day, without
    // a Z.
    EXPECT_EQ(outcome(u"NOW()"_s), "2023-07-01 01:30:00.000");
}

TEST_F(DateFunctions, RegisteredWithBoundsAndHiddenFlags)
{
    // One expected registry entry. The bounds are inclusive, and a function with a fixed number of
    // arguments has the same value twice.
    struct Entry {
        const char16_t *name;
        int minArgs, maxArgs;
        bool hidden;
    };
    // The order of the rows is part of the test: the functions must be registered in this
    // sequence. A new date function belongs at the place where it is registered.
    const Entry entries[] = {
        { u"NOW", 0, 0, false },
        { u"TODAY", 0, 0, false },
        { u"DATE", 1, 6, false },
        { u"DATEADD", 3, 3, false },
        { u"DATEBETWEEN", 3, 3, false },
        { u"STARTOF", 2, 2, false },
        { u"DTEQ", 3, 3, true },
        { u"DTGT", 3, 3, true },
        { u"DTLT", 3, 3, true },
        { u"DTGTE", 3, 3, true },
        { u"DTLTE", 3, 3, true },
        { u"YEAR", 1, 1, false },
        { u"MONTH", 1, 1, false },
        { u"DAY", 1, 1, false },
        { u"WEEKDAY", 1, 1, false },
        { u"HOUR", 1, 1, false },
        { u"MINUTE", 1, 1, false },
        { u"SECOND", 1, 1, false },
    };
    // The registered names in their order, so that a position in this list can stand for the order
    // of registration.
    std::vector<QString> order;
    for (const RegisteredFunction &entry : availableFunctions().entries())
        order.push_back(entry.name);
    // Starts below the first index, so a function at position 0 also counts as coming later.
    qsizetype previous = -1;
    for (const Entry &expected : entries) {
        const QString name = QString::fromUtf16(expected.name);
        const std::optional<RegisteredFunction> found = availableFunctions().find(name);
        // The lines below dereference the entry, so a missing function ends the test here and
        // names itself in the message.
        ASSERT_TRUE(found) << name.toStdString();
        EXPECT_EQ(found->hidden, expected.hidden) << name.toStdString();
        EXPECT_EQ(found->function->minArgs, expected.minArgs) << name.toStdString();
        EXPECT_EQ(found->function->maxArgs, expected.maxArgs) << name.toStdString();
        // The name is known to be registered at this point, so the search gives a real position
        // and not the end of the list.
        const auto position = std::find(order.begin(), order.end(), name) - order.begin();
        // Positions only have to grow. Functions of other groups may stand in between without
        // breaking the check.
        EXPECT_GT(position, previous) << name.toStdString() << " out of order";
        previous = position;
    }
    const FunctionI &dateAdd = *availableFunctions().find(u"DATEADD"_s)->function;
    EXPECT_EQ(dateAdd.example, u"DATEADD(DATE(2022,1,1), 1, \"days\")"_s);
    // The example output shows the date alone, while the default text of the same result also has
    // the time 00:00:00.000. It is therefore compared as a fixed text and not by evaluating the
    // example.
    EXPECT_EQ(dateAdd.exampleOutput, u"2022-01-02"_s);
    // DTEQ stands for the hidden comparison functions here: it can be called in a formula but
    // carries no description.
    EXPECT_TRUE(availableFunctions().find(u"DTEQ"_s)->function->description.isEmpty());
}

TEST_F(DateFunctions, ArityErrorsAreStoredAndDateStillFails)
{
    // A wrong number of arguments does not make parsing throw. The tree is still built and carries
    // the error, so both the stored message and the later evaluation can be checked.
    const ExpressionPtr tree = parse(u"DATE()"_s);
    ASSERT_TRUE(tree->error());
    // The message names the lower bound, 1, although DATE takes up to 6 arguments.
    EXPECT_EQ(tree->error()->message(),
        u"wrong number of arguments to DATE, expected 1 arguments but got 0 arguments"_s);
    // Evaluating the faulty tree fails as well. This is the failure that the rows with DATE() and
    // with seven arguments see as "invalid".
    EXPECT_THROW(tree->value(context()), EvaluateException);
    // Six arguments are the upper bound and must still be accepted without a stored error.
    EXPECT_FALSE(parse(u"DATE(2023, 1, 1, 0, 0, 0)"_s)->error());
}

} // namespace
