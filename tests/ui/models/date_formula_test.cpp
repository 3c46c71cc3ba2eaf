/*
 * Checks the translation between stored date formulas and the choices of a date selector.
 * DateSelectorState::read() splits a text into kind, count, direction, start-of flag, first day of
 * the week and date, and text() builds a formula from those fields again. The two are not exact
 * inverses: unreadable parts fall back to defaults, so the written text can differ from the one
 * read. Further tests set the fields directly, check the flag that tells whether a formula carries
 * a time of day, and fix the order and labels of the kinds.
 */
#include "ui/models/date_formula.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;

// What a stored text reads as; `date` is y-m-d h:mi:s of `dt`, "today" for today at 00:00.
struct ReadCase {
    const char *name;
    const char *text;
    std::optional<DateValue> value;
    int64_t count;
    bool ago;
    bool startof;
    WeekStart sow;
    bool includeTime;
    const char *date;
    const char *written; // "" : text() fails
};

void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

// Comparing with today first lets the case tables say "today" instead of a date that changes
// daily. The other numbers are not padded, so a full hour reads 13:0:0.
QString fieldsText(const DateTime &dt)
{
    if (dt == todayAtMidnight())
        return u"today"_s;
    const DateTime::Fields f = dt.fields();
    return u"%1-%2-%3 %4:%5:%6"_s.arg(f.year).arg(f.month).arg(f.day).arg(f.hour).arg(f.minute).arg(
        f.second);
}

class DateFormulaReading : public testing::TestWithParam<ReadCase> {};

TEST_P(DateFormulaReading, ReadsTheChoiceAndWritesItBack)
{
    const ReadCase &c = GetParam();
    const DateSelectorState state = DateSelectorState::read(QString::fromUtf8(c.text));
    EXPECT_EQ(state.value, c.value);
    EXPECT_EQ(state.count, c.count);
    EXPECT_EQ(state.ago, c.ago);
    EXPECT_EQ(state.startof, c.startof);
    EXPECT_EQ(state.sow, c.sow);
    EXPECT_EQ(state.includeTime, c.includeTime);
    // dt is checked for the relative kinds too: they leave it at today, which an exact date would
    // then start from.
    EXPECT_EQ(fieldsText(state.dt), QString::fromUtf8(c.date));
    // The expected text is the normalised form, which for several cases is not the text that was
    // read.
    if (*c.written)
        EXPECT_EQ(state.text(), QString::fromUtf8(c.written));
    else
        EXPECT_THROW(state.text(), UnknownDateError);
}

constexpr auto mon = WeekStart::monday;

// Parts that can't be read fall back one by one to a count of 1, ago and Monday. In
// blanks_read_as_a_day_ago the blanks keep the count from being read, so a formula for one day
// ahead turns into -1; in count_not_a_number the count is lost but weeks is kept. An unknown unit
// such as years becomes days and keeps its 5. "weeks-xyz" gives Monday, which is written without a
// suffix. For exact dates a fourth piece switches the time on, with missing minutes and seconds as
// 0, and a missing month or day becomes 1.
INSTANTIATE_TEST_SUITE_P(DateFormula, DateFormulaReading,
    testing::Values(ReadCase { "empty", "", std::nullopt, 1, true, false, mon, false, "today", "" },
        ReadCase {
            "today", "TODAY()", DateValue::today, 1, true, false, mon, false, "today", "TODAY()" },
        ReadCase { "zero_days_from_now", R"(DATEADD(TODAY(),0,"days"))", DateValue::days, 0, false,
            false, mon, false, "today", R"(DATEADD(TODAY(),0,"days"))" },
        ReadCase { "three_days_ago", R"(DATEADD(TODAY(),-3,"days"))", DateValue::days, 3, true,
            false, mon, false, "today", R"(DATEADD(TODAY(),-3,"days"))" },
        ReadCase { "unknown_unit_is_days", R"(DATEADD(TODAY(),5,"years"))", DateValue::days, 5,
            false, false, mon, false, "today", R"(DATEADD(TODAY(),5,"days"))" },
        ReadCase { "blanks_read_as_a_day_ago", R"(DATEADD(TODAY(), 1, "days"))", DateValue::days, 1,
            true, false, mon, false, "today", R"(DATEADD(TODAY(),-1,"days"))" },
        ReadCase { "count_not_a_number", R"(DATEADD(TODAY(),1-2,"weeks"))", DateValue::weeks, 1,
            true, false, mon, false, "today", R"(DATEADD(TODAY(),-1,"weeks"))" },
        ReadCase { "count_too_large", R"(DATEADD(TODAY(),99999999999999999999,"days"))",
            DateValue::days, 1, true, false, mon, false, "today", R"(DATEADD(TODAY(),-1,"days"))" },
        ReadCase { "unit_names_a_kind", R"(DATEADD(TODAY(),3,"today"))", DateValue::today, 3, false,
            false, mon, false, "today", "TODAY()" },
        ReadCase { "start_of_week_from_saturday",
            R"(STARTOF(DATEADD(TODAY(),-1,"weeks"), "weeks-sat"))", DateValue::weeks, 1, true, true,
            WeekStart::saturday, false, "today",
            R"(STARTOF(DATEADD(TODAY(),-1,"weeks"), "weeks-sat"))" },
        ReadCase { "start_of_week_from_sunday",
            R"(STARTOF(DATEADD(TODAY(),1,"weeks"), "weeks-sun"))", DateValue::weeks, 1, false, true,
            WeekStart::sunday, false, "today",
            R"(STARTOF(DATEADD(TODAY(),1,"weeks"), "weeks-sun"))" },
        ReadCase { "start_of_week_unreadable_is_monday",
            R"(STARTOF(DATEADD(TODAY(),1,"weeks"), "weeks-xyz") )", DateValue::weeks, 1, false,
            true, mon, false, "today", R"(STARTOF(DATEADD(TODAY(),1,"weeks"), "weeks"))" },
        ReadCase { "start_of_month", R"(STARTOF(DATEADD(TODAY(),2,"months"), "months"))",
            DateValue::months, 2, false, true, mon, false, "today",
            R"(STARTOF(DATEADD(TODAY(),2,"months"), "months"))" },
        ReadCase { "start_without_the_relative_shape", "STARTOF(TODAY(), \"days\")",
            DateValue::days, 1, true, true, mon, false, "today",
            R"(STARTOF(DATEADD(TODAY(),-1,"days"), "days"))" },
        ReadCase { "exact_with_time", "DATE(1990,7,23,13,22,59)", DateValue::exact, 1, true, false,
            mon, true, "1990-7-23 13:22:59", "DATE(1990,7,23,13,22,59)" },
        ReadCase { "exact_hour_only", "DATE(1990,7,23,13)", DateValue::exact, 1, true, false, mon,
            true, "1990-7-23 13:0:0", "DATE(1990,7,23,13,0,0)" },
        ReadCase { "exact_year_only", "DATE(1990)", DateValue::exact, 1, true, false, mon, false,
            "1990-1-1 0:0:0", "DATE(1990,1,1)" },
        ReadCase { "exact_date", "DATE(2024,2,29)", DateValue::exact, 1, true, false, mon, false,
            "2024-2-29 0:0:0", "DATE(2024,2,29)" },
        ReadCase { "year_zero_kept", "DATE(0,3,4)", DateValue::exact, 1, true, false, mon, false,
            "0-3-4 0:0:0", "DATE(0,3,4)" }),
    [](const auto &info) { return std::string(info.param.name); });

// A text that is not a DATE form is replaced by today's date at the first change.
TEST(DateFormula, AnotherTextIsWrittenAsTodaysDate)
{
    const DateSelectorState state = DateSelectorState::read(u"1990-07-23"_s);
    const DateTime::Fields today = todayAtMidnight().fields();
    // The original text stays available in exactText, although text() already builds its result
    // from dt.
    EXPECT_EQ(state.exactText, u"1990-07-23"_s);
    EXPECT_EQ(state.text(), u"DATE(%1,%2,%3)"_s.arg(today.year).arg(today.month).arg(today.day));
}

struct BadDateCase {
    const char *name;
    const char *text;
    bool includeTime;
};

void PrintTo(const BadDateCase &c, std::ostream *os)
{
    *os << c.name;
}

class BadDateTexts : public testing::TestWithParam<BadDateCase> {};

// A DATE form with unusable pieces still counts as an exact date, so the kind is not lost. None of
// its pieces are used, not even the valid ones: 1990 in DATE(1990,,23,1) has no effect on the
// date.
TEST_P(BadDateTexts, StartFromTodayAndKeepTheCommaCount)
{
    const DateSelectorState state = DateSelectorState::read(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(state.value, DateValue::exact);
    EXPECT_EQ(state.dt, todayAtMidnight());
    EXPECT_EQ(state.includeTime, GetParam().includeTime);
}

// Whether the time is shown depends on the number of commas, even if the pieces are unusable.
// DATE(1990.5,7,23) has two and stays without time, DATE(1990,,23,1) has three and includes it.
// The two large years test different limits: 99999999999 fits into 64 bits but is no valid year,
// the other number does not even fit.
INSTANTIATE_TEST_SUITE_P(DateFormula, BadDateTexts,
    testing::Values(BadDateCase { "no_pieces", "DATE()", false },
        BadDateCase { "letters", "DATE(a,b)", false },
        BadDateCase { "fraction", "DATE(1990.5,7,23)", false },
        BadDateCase { "seven_pieces", "DATE(1,2,3,4,5,6,7)", true },
        BadDateCase { "empty_piece", "DATE(1990,,23,1)", true },
        BadDateCase { "out_of_range", "DATE(99999999999,1,1)", false },
        BadDateCase { "beyond_sixty_four_bits", "DATE(99999999999999999999)", false }),
    [](const auto &info) { return std::string(info.param.name); });

struct WriteCase {
    const char *name;
    DateValue value;
    int64_t count;
    bool ago;
    bool startof;
    WeekStart sow;
    const char *text;
};

void PrintTo(const WriteCase &c, std::ostream *os)
{
    *os << c.name;
}

class DateFormulaWriting : public testing::TestWithParam<WriteCase> {};

// Starts from a default state and sets fields directly, so writing is tested apart from what
// read() can produce.
TEST_P(DateFormulaWriting, WritesTheRelativeForms)
{
    const WriteCase &c = GetParam();
    DateSelectorState state;
    state.value = c.value;
    state.count = c.count;
    state.ago = c.ago;
    state.startof = c.startof;
    state.sow = c.sow;
    EXPECT_EQ(state.text(), QString::fromUtf8(c.text));
}

// The sign comes from ago, so count itself is positive, and a count of 0 is written as 0 and not
// -0. The first day of the week affects weeks alone: start_of_day ignores Saturday. For today the
// count and the start-of flag are ignored, so values left over from another kind do no harm.
INSTANTIATE_TEST_SUITE_P(DateFormula, DateFormulaWriting,
    testing::Values(WriteCase { "days_ago", DateValue::days, 4, true, false, mon,
                        R"(DATEADD(TODAY(),-4,"days"))" },
        WriteCase { "weeks_from_now", DateValue::weeks, 2, false, false, mon,
            R"(DATEADD(TODAY(),2,"weeks"))" },
        WriteCase { "months_ago", DateValue::months, 12, true, false, mon,
            R"(DATEADD(TODAY(),-12,"months"))" },
        WriteCase { "zero_ago_has_no_sign", DateValue::days, 0, true, false, mon,
            R"(DATEADD(TODAY(),0,"days"))" },
        WriteCase { "start_of_day", DateValue::days, 1, true, true, WeekStart::saturday,
            R"(STARTOF(DATEADD(TODAY(),-1,"days"), "days"))" },
        WriteCase { "start_of_month", DateValue::months, 3, false, true, mon,
            R"(STARTOF(DATEADD(TODAY(),3,"months"), "months"))" },
        WriteCase { "start_of_week_monday", DateValue::weeks, 1, true, true, mon,
            R"(STARTOF(DATEADD(TODAY(),-1,"weeks"), "weeks"))" },
        WriteCase { "start_of_week_sunday", DateValue::weeks, 1, true, true, WeekStart::sunday,
            R"(STARTOF(DATEADD(TODAY(),-1,"weeks"), "weeks-sun"))" },
        WriteCase { "start_of_week_saturday", DateValue::weeks, 5, false, true, WeekStart::saturday,
            R"(STARTOF(DATEADD(TODAY(),5,"weeks"), "weeks-sat"))" },
        WriteCase { "today", DateValue::today, 9, false, true, mon, "TODAY()" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DateFormula, ExactDatesWithAndWithoutTime)
{
    DateSelectorState state;
    state.value = DateValue::exact;
    // fromFields() returns an optional, dereferenced directly because these fields form a valid
    // date. dt holds the time of day from the start.
    state.dt = *DateTime::fromFields(2021, 12, 5, 7, 8, 9);
    EXPECT_EQ(state.text(), u"DATE(2021,12,5)"_s);
    // Turning the flag on brings out 7:08:09, which dt kept while it was not being written.
    state.includeTime = true;
    EXPECT_EQ(state.text(), u"DATE(2021,12,5,7,8,9)"_s);
}

struct FlagCase {
    const char *name;
    const char *formula;
    const char *flag;
};

void PrintTo(const FlagCase &c, std::ostream *os)
{
    *os << c.name;
}

class WithTimeFlags : public testing::TestWithParam<FlagCase> {};

// The flag is the text TRUE or FALSE and not a bool. It depends on the formula alone, and relative
// forms give FALSE because they name no time of day.
TEST_P(WithTimeFlags, TrueOnlyForADateWithATimeOfDay)
{
    EXPECT_EQ(
        withTimeFlag(QString::fromUtf8(GetParam().formula)), QString::fromUtf8(GetParam().flag));
}

INSTANTIATE_TEST_SUITE_P(DateFormula, WithTimeFlags,
    testing::Values(FlagCase { "date_with_time", "DATE(1990,7,23,13,22,59)", "TRUE" },
        FlagCase { "date_only", "DATE(1990,7,23)", "FALSE" },
        FlagCase { "today", "TODAY()", "FALSE" },
        FlagCase { "relative", R"(DATEADD(TODAY(),-3,"days"))", "FALSE" },
        FlagCase { "start_of", R"(STARTOF(DATEADD(TODAY(),-3,"weeks"), "weeks-sun"))", "FALSE" },
        FlagCase { "empty", "", "FALSE" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DateFormula, KindsInOrderWithTheirLabels)
{
    QStringList labels;
    // Iterates dateValues itself, so the check covers the order of the kinds and would notice one
    // added or removed.
    for (DateValue value : dateValues)
        labels.append(QStringView(dateValueInfo(value).label).toString());
    EXPECT_EQ(labels,
        (QStringList { u"today"_s, u"days ago/from now"_s, u"weeks ago/from now"_s,
            u"months ago/from now"_s, u"exact date"_s }));
    // The flag is filed under a key derived from the variable's id by appending "->wt", so it sits
    // next to the value without replacing it.
    EXPECT_EQ(withTimeKey(u"v1"_s), u"v1->wt"_s);
}

} // namespace
} // namespace plenwick
