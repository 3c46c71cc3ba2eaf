/*
 * Pins down what a date template such as {::yyyy}-{::MM} turns into: a quoted field pattern, a
 * formatted text, a date read back from text, and a spreadsheet number format code. Tables of
 * inputs and expected results drive the checks, with the input attached to the failure message.
 * Tests on the zone fixture set the shared local zone before the body and reset it afterwards,
 * since the sample dates are wall-clock times in that zone. Formatting accepts more fields than
 * the spreadsheet code does, so the same template can succeed in one and raise in the other.
 */
#include "format/date_template.h"
#include "format/lcid.h"
#include "platform/local_zone.h"

#include <gtest/gtest.h>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

// Cases that depend on the local zone run in one without and one with summer time.
class DateTemplateZone : public testing::TestWithParam<QString> {
protected:
    // A zone that cannot be set is a fatal failure here, so the body is skipped instead of passing
    // in some other zone.
    void SetUp() override { ASSERT_TRUE(LocalZone::setCurrent(GetParam())); }
    // The zone outlives the fixture object, so it has to be put back for tests that set none.
    // GoogleTest calls this even when the body has failed.
    void TearDown() override { LocalZone::reset(); }
};

// The result of fromFields is dereferenced unchecked, so callers must pass fields that form a real
// date. Microseconds go in as the eighth argument, with the seventh left at 0.
DateTime local(int64_t year, int month, int day, int hour = 0, int minute = 0, int second = 0,
    int microsecond = 0)
{
    return *DateTime::fromFields(year, month, day, hour, minute, second, 0, microsecond);
}

// The sample date of the date format picker.
DateTime sample()
{
    // Built anew on each call, so the wall-clock time belongs to the zone the running test has
    // set. The hour is past noon and the day past 12, which makes a twelve-hour clock or a swapped
    // day and month visible.
    return local(1990, 7, 23, 13, 22, 59);
}

struct PatternCase {
    QString dateTemplate;
    QString pattern;
};

// Neighbouring literal characters share one quoted run, and an apostrophe inside a run is doubled:
// {::HH} o'clock becomes HH' o''clock'. Quotes around a number, with or without a minus sign, are
// dropped, so '36':{::mm} becomes '36:'mm, while 'a1' is no number and keeps its quotes as
// '''a1'''.
TEST(DatePattern, FieldsAsLettersLiteralsAsQuotedRuns)
{
    const std::vector<PatternCase> cases = {
        { u"{::yyyy}-{::MM}-{::dd}T{::HH}:{::mm}:{::ss}"_s, u"yyyy'-'MM'-'dd'T'HH':'mm':'ss"_s },
        { u"{::dd}.{::MM}.{::yyyy} {::HH}h"_s, u"dd'.'MM'.'yyyy' 'HH'h'"_s },
        { u"{::yyyy}年{::M}月"_s, u"yyyy'年'M'月'"_s },
        { u"Custom format"_s, u"'Custom format'"_s },
        { u""_s, u""_s },
        { u"{::MMMMM}"_s, u"MMMMM"_s },
        { u"{::yyyy}{::MM}"_s, u"yyyyMM"_s },
        // A "{" that opens no field is a literal, as is an unclosed field.
        { u"{x}{::d"_s, u"'{x}{::d'"_s },
        // Apostrophes print, except around the digits of an elapsed count.
        { u"{::HH} o'clock"_s, u"HH' o''clock'"_s },
        { u"'"_s, u"''"_s },
        { u"''"_s, u"''''"_s },
        { u"'36':{::mm}:{::ss}"_s, u"'36:'mm':'ss"_s },
        { u"{::mm}'36'"_s, u"mm'36'"_s },
        { u"'-12':{::mm}"_s, u"'-12:'mm"_s },
        { u"'a1'"_s, u"'''a1'''"_s },
    };
    for (const PatternCase &c : cases)
        EXPECT_EQ(datePattern(c.dateTemplate), c.pattern) << c.dateTemplate.toStdString();
}

// One template with its expected text in both languages. Only the preset with a month name differs
// between the two columns.
struct PresetCase {
    QString dateTemplate;
    QString enUs;
    QString deDe;
};

// The presets of the date format picker, with the sample date 1990-07-23 13:22:59.
const std::vector<PresetCase> presets = {
    { u"{::yyyy}-{::MM}-{::dd}T{::HH}:{::mm}:{::ss}"_s, u"1990-07-23T13:22:59"_s,
        u"1990-07-23T13:22:59"_s },
    { u"{::MMMM} {::dd} {::yyyy}"_s, u"July 23 1990"_s, u"Juli 23 1990"_s },
    { u"{::yyyy}-{::MM}-{::dd} {::HH}:{::mm}:{::ss}"_s, u"1990-07-23 13:22:59"_s,
        u"1990-07-23 13:22:59"_s },
    { u"{::MM}-{::dd}-{::yyyy} {::HH}:{::mm}:{::ss}"_s, u"07-23-1990 13:22:59"_s,
        u"07-23-1990 13:22:59"_s },
    { u"{::dd}-{::MM}-{::yyyy} {::HH}:{::mm}:{::ss}"_s, u"23-07-1990 13:22:59"_s,
        u"23-07-1990 13:22:59"_s },
    { u"{::yyyy}-{::MM}-{::dd}"_s, u"1990-07-23"_s, u"1990-07-23"_s },
    { u"{::MM}-{::dd}-{::yyyy}"_s, u"07-23-1990"_s, u"07-23-1990"_s },
    { u"{::dd}-{::MM}-{::yyyy}"_s, u"23-07-1990"_s, u"23-07-1990"_s },
    { u"{::yyyy}/{::MM}/{::dd} {::HH}:{::mm}:{::ss}"_s, u"1990/07/23 13:22:59"_s,
        u"1990/07/23 13:22:59"_s },
    { u"{::MM}/{::dd}/{::yyyy} {::HH}:{::mm}:{::ss}"_s, u"07/23/1990 13:22:59"_s,
        u"07/23/1990 13:22:59"_s },
    { u"{::dd}/{::MM}/{::yyyy} {::HH}:{::mm}:{::ss}"_s, u"23/07/1990 13:22:59"_s,
        u"23/07/1990 13:22:59"_s },
    { u"{::yyyy}/{::MM}/{::dd}"_s, u"1990/07/23"_s, u"1990/07/23"_s },
    { u"{::MM}/{::dd}/{::yyyy}"_s, u"07/23/1990"_s, u"07/23/1990"_s },
    { u"{::dd}/{::MM}/{::yyyy}"_s, u"23/07/1990"_s, u"23/07/1990"_s },
    { u"Custom format"_s, u"Custom format"_s, u"Custom format"_s },
};

// The same expected texts hold in both zones, because formatting prints the wall-clock fields of a
// local date-time.
TEST_P(DateTemplateZone, PresetsInEnglishAndGerman)
{
    for (const PresetCase &c : presets) {
        EXPECT_EQ(formatDTX(c.dateTemplate, sample(), u"en-US"_s), c.enUs);
        EXPECT_EQ(formatDTX(c.dateTemplate, sample(), u"de-DE"_s), c.deDe);
        // No locale, or an empty one, means en-US.
        EXPECT_EQ(formatDTX(c.dateTemplate, sample()), c.enUs);
        EXPECT_EQ(formatDTX(c.dateTemplate, sample(), u""_s), c.enUs);
    }
}

struct LocaleCase {
    QString dateTemplate;
    QString locale;
    QString text;
};

// Covers what the locale may change, the names of months and weekdays, against what it must not.
// The Thai row shows both at once: the month name is Thai, yet the year stays 1990 and not the
// Buddhist 2533.
TEST_P(DateTemplateZone, NamesAndCalendarsOfOtherLocales)
{
    const std::vector<LocaleCase> cases = {
        { u"{::EEEE} {::dd} {::MMMM} {::yyyy}"_s, u"fr-FR"_s, u"lundi 23 juillet 1990"_s },
        { u"{::EEE} {::d} {::MMM}"_s, u"fr-FR"_s, u"lun. 23 juil."_s },
        { u"{::EEEE}, {::MMMM}"_s, u"de-DE"_s, u"Montag, Juli"_s },
        // Gregorian years and ASCII digits whatever the locale's own calendar and digits.
        { u"{::yyyy}"_s, u"th-TH"_s, u"1990"_s },
        { u"{::d} {::MMMM} {::yyyy}"_s, u"th-TH"_s, u"23 กรกฎาคม 1990"_s },
        { u"{::yyyy}/{::MM}/{::dd}"_s, u"fa-IR"_s, u"1990/07/23"_s },
        { u"{::dd}.{::MM}.{::yyyy}"_s, u"ar-SA"_s, u"23.07.1990"_s },
        { u"{::yyyy}-{::MM}-{::dd}"_s, u"hi-IN"_s, u"1990-07-23"_s },
        { u"{::HH}:{::mm}"_s, u"my-MM"_s, u"13:22"_s },
        // Fields the spreadsheet codes lack still render.
        { u"{::MMMMM}"_s, u"en-US"_s, u"J"_s },
        { u"{::G} {::Q}"_s, u"en-US"_s, u"AD 3"_s },
        { u"{::HH} o'clock"_s, u"en-US"_s, u"13 o'clock"_s },
        { u"'36':{::mm}:{::ss}"_s, u"en-US"_s, u"36:22:59"_s },
        { u"{::yyyy}年{::M}月{::d}日"_s, u"zh-CN"_s, u"1990年7月23日"_s },
        // Case does not matter in a language tag.
        { u"{::MMMM}"_s, u"DE-de"_s, u"Juli"_s },
    };
    for (const LocaleCase &c : cases)
        EXPECT_EQ(formatDTX(c.dateTemplate, sample(), c.locale), c.text)
            << c.dateTemplate.toStdString() << " " << c.locale.toStdString();
}

// Hour 13 prints as 1 PM and hour 0 as 12 AM. The German case shows that the AM/PM marker is the
// same there.
TEST_P(DateTemplateZone, TwelveHourClock)
{
    const DateTime afternoon = local(2023, 7, 23, 13, 22);
    EXPECT_EQ(formatDTX(u"{::h}:{::mm} {::a}"_s, afternoon), u"1:22 PM"_s);
    EXPECT_EQ(formatDTX(u"{::hh}:{::mm} {::a}"_s, local(2023, 7, 23, 0, 5)), u"12:05 AM"_s);
    EXPECT_EQ(formatDTX(u"{::h}:{::mm} {::a}"_s, afternoon, u"de-DE"_s), u"1:22 PM"_s);
}

// The number of S letters is the number of digits taken from the left of the six-digit fraction.
// With 123456 microseconds, SS gives 12, cut and not rounded, and eight letters give 12345600,
// filled with zeros on the right.
TEST_P(DateTemplateZone, FractionsComeFromTheMicroseconds)
{
    const DateTime dateTime = local(2023, 7, 23, 12, 0, 5, 123'456);
    const std::vector<std::pair<QString, QString>> cases = {
        { u"{::ss}.{::SSSSSS}"_s, u"05.123456"_s },
        { u"{::S}"_s, u"1"_s },
        { u"{::SS}"_s, u"12"_s },
        { u"{::SSS}"_s, u"123"_s },
        { u"{::SSSS}"_s, u"1234"_s },
        { u"{::SSSSSSSS}"_s, u"12345600"_s },
        { u"{::S}-{::SSSSSS}"_s, u"1-123456"_s },
        { u"S{::s}"_s, u"S5"_s },
    };
    for (const auto &[dateTemplate, text] : cases)
        EXPECT_EQ(formatDTX(dateTemplate, dateTime), text) << dateTemplate.toStdString();
    // 7 microseconds must keep their leading zeros. Printed as a bare number they would read as
    // seven tenths of a second.
    EXPECT_EQ(formatDTX(u"{::SSSSSS}"_s, local(2023, 7, 23, 12, 0, 5, 7)), u"000007"_s);
}

TEST_P(DateTemplateZone, WallClockFieldsAsTheyStand)
{
    const QString full = u"{::yyyy}-{::MM}-{::dd} {::HH}:{::mm}:{::ss}"_s;
    // A UTC date-time prints its UTC fields, whatever the local zone.
    const DateTime utc = *DateTime::fromFields(2023, 3, 26, 2, 30, 0, 0, 0, true);
    // Berlin clocks jump from 02:00 to 03:00 on this day, so 02:30 exists only as UTC there. A
    // conversion to local time would print 04:30.
    EXPECT_EQ(formatDTX(full, utc), u"2023-03-26 02:30:00"_s);
    // Summer time, winter time, and the local mean time of the nineteenth century.
    EXPECT_EQ(formatDTX(full, local(2023, 6, 23, 12)), u"2023-06-23 12:00:00"_s);
    EXPECT_EQ(formatDTX(full, local(2023, 12, 23, 12)), u"2023-12-23 12:00:00"_s);
    // Berlin's local mean time was not a whole number of minutes from UTC, so an offset cut to
    // minutes would change the 7 seconds.
    EXPECT_EQ(formatDTX(full, local(1880, 1, 1, 12, 0, 7)), u"1880-01-01 12:00:07"_s);
    // The Gregorian calendar throughout, with no Julian switch in 1582.
    EXPECT_EQ(formatDTX(full, local(1582, 10, 10)), u"1582-10-10 00:00:00"_s);
    // 1500 is a leap year in the Julian calendar but not in the Gregorian one, so the days around
    // 1 March tell the two apart.
    EXPECT_EQ(formatDTX(full, local(1500, 3, 1)), u"1500-03-01 00:00:00"_s);
    // The weekday gives the calendar away even when the date fields agree: 1 March 1500 is a
    // Thursday in the Gregorian calendar and a Sunday in the Julian one.
    EXPECT_EQ(formatDTX(u"{::EEEE}"_s, local(1500, 3, 1)), u"Thursday"_s);
}

// Runs through the whole locale table, so a new entry is tested as soon as it is added. Its tag
// must be known to formatting and must print ASCII digits.
TEST(FormatDTX, AsciiDigitsInEveryTableLocale)
{
    for (const LcidEntry &entry : lcidTable()) {
        // No length is passed, so each tag has to end in a zero character.
        const QString tag = QString::fromUtf16(entry.tag);
        EXPECT_EQ(formatDTX(u"{::yyyy}{::MM}{::dd}{::HH}{::mm}{::ss}"_s, sample(), tag),
            u"19900723132259"_s)
            << tag.toStdString();
    }
}

// Tags are taken strictly: an underscore, a trailing space or a lone hyphen raises, and a known
// region does not rescue the unknown language qqq. An empty locale is different and means en-US.
TEST(FormatDTX, UnknownLocalesRaise)
{
    for (const QString &locale : { u"xx"_s, u"qqq-US"_s, u"en_US"_s, u"de-DE "_s, u"-"_s })
        EXPECT_THROW(formatDTX(u"{::yyyy}"_s, sample(), locale), DateTemplateError)
            << locale.toStdString();
    // A known language with an unknown region uses the language's data.
    EXPECT_EQ(formatDTX(u"{::MMMM}"_s, sample(), u"de-XY"_s), u"Juli"_s);
}

struct ParseCase {
    QString dateTemplate;
    QString locale;
    QString text;
    std::optional<QString> value; // the default text of the result; none when it fails
};

// Fields the template lacks come from 1970-01-01 00:00, so 1:22 PM reads as 13:22 on that day.
// Month 13 of 2024 rolls over to January 2025, and 30 February 2024, a leap year, to 1 March.
// Literals stay strict: the default template wants a T between date and time and refuses a space.
TEST_P(DateTemplateZone, ParseSuccessesAndFailures)
{
    const QString day = u"{::yyyy}-{::MM}-{::dd}"_s;
    const std::vector<ParseCase> cases = {
        { day, u""_s, u"2024-03-05"_s, u"2024-03-05 00:00:00.000"_s },
        // Trailing text is ignored.
        { day, u""_s, u"2024-03-05 and more words"_s, u"2024-03-05 00:00:00.000"_s },
        { day, u"en-US"_s, u"2024-3-5"_s, u"2024-03-05 00:00:00.000"_s },
        // Values roll over instead of failing.
        { day, u""_s, u"2024-13-05"_s, u"2025-01-05 00:00:00.000"_s },
        { day, u""_s, u"2024-02-30"_s, u"2024-03-01 00:00:00.000"_s },
        { defaultDateTemplate(), u""_s, u"2023-06-23T12:00:00"_s, u"2023-06-23 12:00:00.000"_s },
        { u"{::dd} {::MMMM} {::yyyy}"_s, u"fr-FR"_s, u"5 mars 2024"_s,
            u"2024-03-05 00:00:00.000"_s },
        { u"{::dd}.{::MM}.{::yyyy}"_s, u"de-DE"_s, u"05.03.2024"_s, u"2024-03-05 00:00:00.000"_s },
        { u"{::h}:{::mm} {::a}"_s, u""_s, u"1:22 PM"_s, u"1970-01-01 13:22:00.000"_s },
        { u"{::yyyy}年{::M}月{::d}日"_s, u"zh-CN"_s, u"2024年3月5日"_s,
            u"2024-03-05 00:00:00.000"_s },
        { u"{::ss}.{::SSS}"_s, u""_s, u"07.250"_s, u"1970-01-01 00:00:07.250"_s },
        // A literal that does not match, a missing field, a name that is no name.
        { day, u""_s, u"2024/03/05"_s, std::nullopt },
        { day, u""_s, u"2024-03"_s, std::nullopt },
        { day, u""_s, u"abc"_s, std::nullopt },
        { day, u""_s, u""_s, std::nullopt },
        { defaultDateTemplate(), u""_s, u"2023-06-23 12:00:00"_s, std::nullopt },
        { u"{::dd} {::MMMM}"_s, u"en-US"_s, u"05 Mars"_s, std::nullopt },
        { u"{::HH} o'clock"_s, u""_s, u"10 oclock"_s, std::nullopt },
        // Unknown locales fail the reading too.
        { day, u"xx"_s, u"2024-03-05"_s, std::nullopt },
    };
    for (const ParseCase &c : cases) {
        const auto parsed = tryParseDT(c.dateTemplate, c.text, c.locale);
        // Has to be an ASSERT, because the lines below dereference both optionals once they agree
        // on having a value.
        ASSERT_EQ(parsed.has_value(), c.value.has_value()) << c.text.toStdString();
        if (!parsed) {
            // The two readers must agree: where tryParseDT returns nothing, parseDT throws.
            EXPECT_THROW(parseDT(c.dateTemplate, c.text, c.locale), DateTemplateError);
            continue;
        }
        EXPECT_EQ(parsed->defaultText(), *c.value) << c.text.toStdString();
        EXPECT_FALSE(parsed->isUtc());
        EXPECT_EQ(parseDT(c.dateTemplate, c.text, c.locale), *parsed);
    }
}

// The date is 5 November, so day and month are both at most 12. A reader that swapped them would
// still succeed, but with 11 May, and the comparison would catch it.
TEST_P(DateTemplateZone, ParseReadsWhatFormatWrites)
{
    const DateTime dateTime = local(2023, 11, 5, 17, 45, 9);
    for (const PresetCase &c : presets) {
        // The date-time has 17:45:09, which a template without seconds could not give back, so
        // those presets are left out.
        if (!c.dateTemplate.contains(u"{::ss}"_s))
            continue;
        // Thai is included because its own calendar counts years differently, and reading must
        // take the written year as Gregorian, just as formatting does.
        for (const QString &locale : { u"en-US"_s, u"de-DE"_s, u"fr-FR"_s, u"th-TH"_s }) {
            const QString text = formatDTX(c.dateTemplate, dateTime, locale);
            EXPECT_EQ(parseDT(c.dateTemplate, text, locale), dateTime) << text.toStdString();
        }
    }
}

// The date engine divides by zero on a fractional-second field of 35 digits or more: such
// texts do not fit, in every script's digits, instead of ending the program.
TEST(ParseDT, LongDigitRunsInFractionalSecondsDoNotFit)
{
    const QString fraction = u"{::ss}.{::SSS}"_s;
    // The last two digits lie outside the basic plane and take two UTF-16 units each. A check that
    // looked at single units would see surrogates and find no digit run.
    const std::vector<QString> digits = { u"1"_s, u"\u0661"_s, u"\U0001D7CF"_s, u"\U00011F51"_s };
    for (const QString &digit : digits) {
        const QString text = u"07."_s + digit.repeated(35);
        EXPECT_FALSE(tryParseDT(fraction, text)) << text.toStdString();
        EXPECT_THROW(parseDT(fraction, text), DateTemplateError) << text.toStdString();
        // Here the run starts at the first character, with no literal or other field before it.
        EXPECT_FALSE(tryParseDT(u"{::SSS}"_s, digit.repeated(40), u"ar-EG"_s));
    }
    // Shorter runs still go to the engine, and anything else ends a run.
    EXPECT_TRUE(tryParseDT(fraction, u"07."_s + QString(u'1').repeated(34)));
    // Forty digits in total, but the space splits them into runs of 20, each below the limit of
    // 35. They follow the fraction 250 as trailing text and leave the result unchanged.
    const QString twoRuns = QString(u'9').repeated(20) + u' ' + QString(u'9').repeated(20);
    EXPECT_EQ(
        parseDT(fraction, u"07.250 "_s + twoRuns).defaultText(), u"1970-01-01 00:00:07.250"_s);
    // Patterns without fractions never meet the fault.
    EXPECT_TRUE(tryParseDT(u"{::ss}"_s, u"07 "_s + QString(u'9').repeated(40)));
}

// The first three characters, UTC and Eur, name the instances, as GoogleTest allows no slash in a
// test name. The names must stay unique, so a second zone starting with Eur needs another scheme.
INSTANTIATE_TEST_SUITE_P(Zones, DateTemplateZone, testing::Values(u"UTC"_s, u"Europe/Berlin"_s),
    [](const auto &info) { return info.param.toStdString().substr(0, 3); });

struct DateTemplateCodeCase {
    QString dateTemplate;
    QString locale;
    QString code;
};

// Literals are quoted one character at a time, so a comma and a space become "," followed by " ".
// An empty template gives a fixed default code and no locale prefix, even for de-DE. Otherwise the
// prefix holds the locale's number in hexadecimal without leading zeros, such as [$-407] for
// de-DE. {::hh}:{::mm} gets its AM/PM at the very end and not right after the hour.
TEST(ToEcmaFmtCode, FieldsAndLiterals)
{
    const std::vector<DateTemplateCodeCase> cases = {
        { u""_s, u""_s, u"yyyy-mm-dd h:mm:ss"_s },
        { u""_s, u"de-DE"_s, u"yyyy-mm-dd h:mm:ss"_s },
        { u"{::yyyy}-{::MM}"_s, u""_s, u"yyyy\"-\"mm"_s },
        { defaultDateTemplate(), u""_s, u"yyyy\"-\"mm\"-\"dd\"T\"hh\":\"mm\":\"ss"_s },
        { u"{::MMMM} {::dd} {::yyyy}"_s, u"en-US"_s, u"mmmm\" \"dd\" \"yyyy"_s },
        { u"{::EEE}, {::d}. {::MMM} {::yy}"_s, u""_s, u"ddd\",\"\" \"d\".\"\" \"mmm\" \"yy"_s },
        { u"{::M}/{::d} {::H}:{::m}:{::s}"_s, u""_s, u"m\"/\"d\" \"h\":\"m\":\"s"_s },
        // Era, fractions and quarter have no spreadsheet code.
        { u"{::G}{::yyyy}{::S}{::SSSSSS}{::Q}"_s, u""_s, u"yyyy"_s },
        // Locale prefix: not for en-US, an empty locale or a tag the table lacks.
        { u"{::dd}.{::MM}.{::yyyy}"_s, u"de-DE"_s, u"[$-407]dd\".\"mm\".\"yyyy"_s },
        { u"{::dd}.{::MM}.{::yyyy}"_s, u"en-US"_s, u"dd\".\"mm\".\"yyyy"_s },
        { u"{::dd}.{::MM}.{::yyyy}"_s, u"nn-NO"_s, u"dd\".\"mm\".\"yyyy"_s },
        { u"{::dd}.{::MM}.{::yyyy}"_s, u"en-us"_s, u"dd\".\"mm\".\"yyyy"_s },
        { u"{::yyyy}"_s, u"zh-Hans"_s, u"[$-4]yyyy"_s },
        { u"{::yyyy}"_s, u"es-419"_s, u"[$-580A]yyyy"_s },
        // Twelve-hour fields share one AM/PM marker: the template's own, or one at the end.
        { u"{::h}:{::mm} {::a}"_s, u""_s, u"h\":\"mm\" \"AM/PM"_s },
        { u"{::hh}:{::mm}"_s, u""_s, u"hh\":\"mm AM/PM"_s },
        { u"{::h}"_s, u""_s, u"h AM/PM"_s },
        { u"{::a} {::h}:{::mm}"_s, u""_s, u"AM/PM\" \"h\":\"mm"_s },
        { u"{::HH}:{::mm} {::a}"_s, u""_s, u"hh\":\"mm\" \"AM/PM"_s },
        // Characters the code tokenizer reads specially even between quotes are escaped.
        { u"{::yyyy}_{::MM}_{::dd}"_s, u""_s, u"yyyy\\_mm\\_dd"_s },
        { u"\\*@;[\""_s, u""_s, u"\\\\\\*\\@\\;\\[\\\""_s },
        { u"0#?%"_s, u""_s, u"\\0\\#\\?\\%"_s },
        { u"{::HH}'{::mm}"_s, u""_s, u"hh\"'\"mm"_s },
        { u"{::yyyy}年"_s, u""_s, u"yyyy\"年\""_s },
        // A character outside the basic plane stays whole inside its quotes.
        { u"{::d}\U0001F600"_s, u""_s, u"d\"\U0001F600\""_s },
    };
    for (const DateTemplateCodeCase &c : cases)
        EXPECT_EQ(toEcmaFmtCode(c.dateTemplate, c.locale), c.code)
            << c.dateTemplate.toStdString() << " " << c.locale.toStdString();
}

// A field absent from the replace map raises, whereas one mapped to an empty text, such as Q, is
// silently left out. A known field in front does not help: {::yyyy}-{::nope} gives no partial
// code.
TEST(ToEcmaFmtCode, UnknownFieldsRaiseEveryTime)
{
    for (const QString &dateTemplate : { u"{::MMMMM}"_s, u"{::yyyy}-{::nope}"_s, u"{::}"_s }) {
        EXPECT_THROW(toEcmaFmtCode(dateTemplate, u""_s), DateTemplateError);
        EXPECT_THROW(toEcmaFmtCode(dateTemplate, u"de-DE"_s), DateTemplateError);
    }
    // The same fields still format.
    EXPECT_EQ(formatDTX(u"{::MMMMM}"_s, sample()), u"J"_s);
}

TEST(DateTemplateMemo, PatternsAndCodesNeverMeet)
{
    // A template that looks like another's pattern key keeps both results apart.
    EXPECT_EQ(toEcmaFmtCode(u"{::yyyy}:>icu"_s, u""_s), u"yyyy\":\"\">\"\"i\"\"c\"\"u\""_s);
    // The order of calls matters. The code of the lookalike template is asked for first, so if
    // patterns and codes shared keys, this call could return that code instead of yyyy.
    EXPECT_EQ(datePattern(u"{::yyyy}"_s), u"yyyy"_s);
    EXPECT_EQ(formatDTX(u"{::yyyy}"_s, sample()), u"1990"_s);
    EXPECT_EQ(toEcmaFmtCode(u"{::yyyy}"_s, u""_s), u"yyyy"_s);
    EXPECT_EQ(datePattern(u"{::yyyy}:>icu"_s), u"yyyy':>icu'"_s);
}

// An empty value marks a field that is known but has no spreadsheet code. Month M and minute m
// both map to m, as spreadsheets use one letter for both. The entries for h and hh carry their own
// AM/PM, which the code conversion reduces to a single marker per template.
TEST(DateReplaceMap, TwentyThreeEntriesInTableOrder)
{
    const DateCodeMap map = excelDateFormatReplaceMap();
    const DateCodeMap expected = {
        { u"G"_s, u""_s },
        { u"yyyy"_s, u"yyyy"_s },
        { u"yy"_s, u"yy"_s },
        { u"M"_s, u"m"_s },
        { u"MM"_s, u"mm"_s },
        { u"MMM"_s, u"mmm"_s },
        { u"MMMM"_s, u"mmmm"_s },
        { u"d"_s, u"d"_s },
        { u"dd"_s, u"dd"_s },
        { u"EEE"_s, u"ddd"_s },
        { u"EEEE"_s, u"dddd"_s },
        { u"h"_s, u"h AM/PM"_s },
        { u"hh"_s, u"hh AM/PM"_s },
        { u"H"_s, u"h"_s },
        { u"HH"_s, u"hh"_s },
        { u"m"_s, u"m"_s },
        { u"mm"_s, u"mm"_s },
        { u"s"_s, u"s"_s },
        { u"ss"_s, u"ss"_s },
        { u"S"_s, u""_s },
        { u"SSSSSS"_s, u""_s },
        { u"a"_s, u"AM/PM"_s },
        { u"Q"_s, u""_s },
    };
    EXPECT_EQ(map, expected);
    EXPECT_EQ(transcoder(), expected);
}

} // namespace
