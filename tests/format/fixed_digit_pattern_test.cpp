/*
 * Checks which patterns and texts the fixed-digit reading takes and that it steps aside for the
 * rest. The table gives a pattern and a text straight to FixedDigitPattern and expects either the
 * exact local date-time or nothing. The last test goes through tryParseDT instead, where a text
 * that the fixed reading refuses can still be read.
 */
#include "format/date_template.h"
#include "format/fixed_digit_pattern.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

struct FixedDigitPatternCase {
    const char *name;
    QString pattern;
    QString text;
    std::optional<DateTime> read; // none: left to the engine (or no fixed reading at all)
};

// GoogleTest finds this through the namespace of the struct, so the two must stay together.
// Without it, a failure would show the case as raw bytes.
void PrintTo(const FixedDigitPatternCase &c, std::ostream *out)
{
    *out << c.name;
}

// Fields must form a real date, as the result is dereferenced without a check.
DateTime local(int64_t year, int64_t month, int64_t day, int64_t hour = 0, int64_t minute = 0,
    int64_t second = 0)
{
    return *DateTime::fromFields(year, month, day, hour, minute, second);
}

// The plain TEST at the end may share this suite name because the parameterized tests are
// registered with the prefix Format/.
class FixedDigitPatterns : public testing::TestWithParam<FixedDigitPatternCase> {};

TEST_P(FixedDigitPatterns, ReadsOnlyWhatFitsExactly)
{
    const FixedDigitPatternCase &c = GetParam();
    const auto pattern = FixedDigitPattern::of(c.pattern);
    // A pattern with no fixed reading and a text that does not fit both end as nothing, so an
    // expected nullopt does not tell which of the two happened.
    const std::optional<DateTime> read = pattern ? pattern->read(c.text) : std::nullopt;
    EXPECT_EQ(read, c.read);
}

// Two-letter fields need exactly two digits, one-letter fields take one or two. A one-letter field
// beside another digit has no clear end: 103 in dMM could be 1 and 03 or 10 and 3, so such
// patterns are refused. Values out of range are refused too and not rolled over, as with 29
// February 2019. Fields the pattern lacks get their lowest value, so a year and month alone give
// day 1.
INSTANTIATE_TEST_SUITE_P(Format, FixedDigitPatterns,
    testing::Values(FixedDigitPatternCase { "IsoDateTime", u"yyyy-MM-dd'T'HH:mm:ss"_s,
                        u"2019-03-19T10:20:30"_s, local(2019, 3, 19, 10, 20, 30) },
        FixedDigitPatternCase { "DayFirst", u"dd/MM/yyyy"_s, u"19/03/2019"_s, local(2019, 3, 19) },
        FixedDigitPatternCase {
            "QuotedApostrophe", u"yyyy''MM"_s, u"2019'03"_s, local(2019, 3, 1) },
        FixedDigitPatternCase { "ShortField", u"yyyy-MM-dd"_s, u"2019-3-19"_s, std::nullopt },
        FixedDigitPatternCase { "TrailingText", u"yyyy-MM-dd"_s, u"2019-03-19 x"_s, std::nullopt },
        FixedDigitPatternCase { "MoreDigits", u"yyyy-MM-dd"_s, u"2019-03-190"_s, std::nullopt },
        FixedDigitPatternCase { "DayOutOfRange", u"yyyy-MM-dd"_s, u"2019-02-29"_s, std::nullopt },
        FixedDigitPatternCase { "LeapDay", u"yyyy-MM-dd"_s, u"2020-02-29"_s, local(2020, 2, 29) },
        FixedDigitPatternCase {
            "HourOutOfRange", u"yyyy-MM-dd HH"_s, u"2019-03-19 24"_s, std::nullopt },
        FixedDigitPatternCase { "YearZero", u"yyyy-MM-dd"_s, u"0000-03-19"_s, std::nullopt },
        FixedDigitPatternCase { "LiteralMismatch", u"yyyy-MM-dd"_s, u"2019/03/19"_s, std::nullopt },
        FixedDigitPatternCase {
            "TwoDigitYearIsNotFixed", u"yy-MM-dd"_s, u"19-03-19"_s, std::nullopt },
        FixedDigitPatternCase {
            "AdjacentFieldsAreNotFixed", u"yyyyMMdd"_s, u"20190319"_s, std::nullopt },
        FixedDigitPatternCase {
            "MonthNamesAreNotFixed", u"dd MMM yyyy"_s, u"19 Mar 2019"_s, std::nullopt },
        FixedDigitPatternCase {
            "FractionsAreNotFixed", u"HH:mm:ss.SSS"_s, u"10:20:30.000"_s, std::nullopt },
        FixedDigitPatternCase { "NoField", u"'x'"_s, u"x"_s, std::nullopt },
        FixedDigitPatternCase {
            "ShortFormsOneDigit", u"d/M/yyyy H:m"_s, u"1/3/2019 9:5"_s, local(2019, 3, 1, 9, 5) },
        FixedDigitPatternCase { "ShortFormsTwoDigits", u"d/M/yyyy H:m"_s, u"01/12/2019 19:05"_s,
            local(2019, 12, 1, 19, 5) },
        FixedDigitPatternCase {
            "ShortFormThreeDigits", u"d/M/yyyy"_s, u"001/3/2019"_s, std::nullopt },
        FixedDigitPatternCase { "ShortFormEmpty", u"d/M/yyyy"_s, u"/3/2019"_s, std::nullopt },
        FixedDigitPatternCase {
            "ShortFormOtherDigit", u"d/M/yyyy"_s, u"1\u0663/3/2019"_s, std::nullopt },
        FixedDigitPatternCase {
            "ShortFormAtTheEnd", u"yyyy-M-d"_s, u"2019-3-9"_s, local(2019, 3, 9) },
        FixedDigitPatternCase {
            "ShortFormOutOfRange", u"d/M/yyyy"_s, u"31/4/2019"_s, std::nullopt },
        FixedDigitPatternCase { "ShortFormBesideADigit", u"d'1'M"_s, u"213"_s, std::nullopt },
        FixedDigitPatternCase {
            "ShortFormBeforeAField", u"dMM/yyyy"_s, u"103/2019"_s, std::nullopt },
        FixedDigitPatternCase { "ShortFormAfterAField", u"MMd"_s, u"031"_s, std::nullopt }));

// Whether or not a text takes the fixed reading, the template reads it the same way.
TEST(FixedDigitPatterns, TemplatesReadAlikeEitherWay)
{
    const QString dmy = u"{::dd}/{::MM}/{::yyyy}"_s;
    EXPECT_EQ(tryParseDT(dmy, u"19/03/2019"_s), local(2019, 3, 19));
    // The single-digit month does not fill MM, so the fixed reading refuses this text and the
    // general reading has to give the same date.
    EXPECT_EQ(tryParseDT(dmy, u"19/3/2019"_s), local(2019, 3, 19));
    EXPECT_EQ(tryParseDT(defaultDateTemplate(), u"2019-03-19T10:20:30"_s),
        local(2019, 3, 19, 10, 20, 30));
}

} // namespace
