/*
 * Compares two ways of reading numeric dates: the normal tryParseDT, which may take a fixed-digit
 * shortcut, and a reference that goes through the date and zone engines alone. Each text is read
 * both ways and the results must match, including when both fail. One test uses a table of edge
 * cases, the other generates texts from the shape of each template, and both count how often the
 * fixed reading applied, so that agreement cannot come from the engine alone. Everything runs in
 * three zones, set before each test and reset after it.
 */
#include "format/date_formatter.h"
#include "format/date_template.h"
#include "format/fixed_digit_pattern.h"
#include "platform/local_zone.h"

#include <gtest/gtest.h>
#include <ostream>
#include <random>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

// Numeric templates as users write them, in short: each run of letters is one field.
const char *const shortTemplates[] = {
    "dd/MM/yyyy",
    "yyyy-MM-dd",
    "dd.MM.yyyy",
    "MM/dd/yyyy",
    "yyyy/MM/dd",
    "dd/MM/yyyy HH:mm",
    "dd.MM.yyyy HH:mm:ss",
    "yyyy-MM-dd HH:mm",
    "yyyy-MM-dd'T'HH:mm:ss",
    "HH:mm",
    "MM-yyyy",
    "d/M/yyyy",
    "M/d/yyyy",
    "d.M.yyyy H:mm",
    "yyyy-M-d",
    "d/MM/yyyy H:m:s",
};

// Turns dd/MM into {::dd}/{::MM} and copies quoted text without its quotes, so 'T' becomes a plain
// T.
QString templateOf(const char *shortTemplate)
{
    QString out;
    const QString text = QString::fromLatin1(shortTemplate);
    // The header has no increment because each branch moves i past what it consumed.
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == u'\'') {
            // Quotes in the short templates must come in pairs. Without a closing one the search
            // gives -1 and i would return to 0, so the loop would never end.
            const qsizetype end = text.indexOf(u'\'', i + 1);
            out += text.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (!text[i].isLetter()) {
            out += text[i++];
            continue;
        }
        qsizetype end = i;
        // A run ends where the letter changes, not only at a separator, so ddMM would give two
        // fields.
        while (end < text.size() && text[end] == text[i])
            ++end;
        out += u"{::"_s + text.mid(i, end - i) + u'}';
        i = end;
    }
    return out;
}

// The reading with no fixed path at all: the date engine's fields of the whole text, and
// the zone engine's moment of that wall-clock time, with the range of a date-time.
std::optional<DateTime> engineReading(const QString &dateTemplate, const QString &text)
{
    const auto formatter = DateFormatter::cached(datePattern(dateTemplate), u"en-US"_s);
    const std::optional<int64_t> wallMs = formatter->parseWallWithEngine(text);
    // Two days in milliseconds on top of the limit, more than any zone offset. A wall-clock time
    // just past the edge may still be a valid moment in UTC, so it is not refused before the zone
    // is applied.
    constexpr int64_t marginMs = DateTime::maxMicroseconds / 1000 + 2 * 86'400'000;
    if (!wallMs || *wallMs > marginMs || *wallMs < -marginMs)
        return std::nullopt;
    // The engine counts in milliseconds and DateTime in microseconds, hence the factor of 1000.
    return DateTime::fromMicroseconds(
        LocalZone::current().utcMsFromLocalMsWithEngine(*wallMs) * 1000);
}

// Shown in UTC because the same local time occurs twice when summer time ends. In local text the
// two moments would look alike, and a reading that chose the other one would pass.
std::string shown(const std::optional<DateTime> &moment)
{
    return moment ? moment->toUtc().defaultText().toStdString() : "none";
}

class FixedDigitAgreement : public testing::TestWithParam<const char *> {
protected:
    void SetUp() override { ASSERT_TRUE(LocalZone::setCurrent(QString::fromLatin1(GetParam()))); }
    void TearDown() override { LocalZone::reset(); }

    // Reads the text both ways; true when the fixed reading took it.
    static bool expectSameReading(const char *shortTemplate, const QString &text)
    {
        const QString dateTemplate = templateOf(shortTemplate);
        const std::optional<DateTime> read = tryParseDT(dateTemplate, text);
        const std::optional<DateTime> reference = engineReading(dateTemplate, text);
        EXPECT_EQ(shown(read), shown(reference))
            << GetParam() << " " << shortTemplate << " '" << text.toStdString() << "'";
        // Asked separately, since tryParseDT does not tell which path it took. The pattern may
        // have no fixed reading at all, so it is tested before it is used.
        const auto fixed = FixedDigitPattern::of(datePattern(dateTemplate));
        return fixed && fixed->read(text);
    }
};

// Texts for every template: the fitting ones, edges of each field's range, and the shapes
// that leave the fixed reading to the engine (spaces, other digits, short fields, more text).
TEST_P(FixedDigitAgreement, TableOfTexts)
{
    // Each text meets every template, so many pairs do not fit and both readings must then fail or
    // roll over alike. The times around 02:30 on 31 March and 27 October 2024 fall in the hours
    // that Berlin skips and repeats.
    const char *const dates[] = {
        "19/03/2019",
        "29/02/2024",
        "29/02/2023",
        "31/04/2024",
        "30/04/2024",
        "31/12/2024",
        "01/01/0000",
        "01/01/0001",
        "31/12/9999",
        "00/01/2024",
        "32/01/2024",
        "01/13/2024",
        "01/00/2024",
        "1/3/2024",
        "01/03/24",
        " 01/03/2024",
        "01/03/2024 ",
        "01/03/2024x",
        "01/03/20245",
        "01/03/2024 10:00",
        "+1/03/2024",
        "-1/03/2024",
        "01 /03/2024",
        "",
        " ",
        "2024-03-19",
        "2024-02-29",
        "2023-02-29",
        "0000-01-01",
        "9999-12-31",
        "2024-3-19",
        "2024-03-19T10:20:30",
        "2024-03-31T02:30:00",
        "2024-10-27T02:30:00",
        "2024-10-27T01:59:59",
        "2024-10-27T03:00:00",
        "2024-03-19 24:00",
        "2024-03-19 23:60",
        "2024-03-19T12:30:60",
        "19.03.2019 10:20:30",
        "31.03.2024 02:30:00",
        "31.03.2024 01:59:59",
        "31.03.2024 03:00:00",
        "27.10.2024 02:30:00",
        "27.10.2024 02:59:59",
        "31/03/2024 02:30",
        "27/10/2024 02:00",
        "03/31/2024",
        "12/31/1999",
        "13/01/2000",
        "2019/03/19",
        "02:30",
        "23:59",
        "24:00",
        "03-2024",
        "13-2024",
        "\u0661\u0669/\u0660\u0663/\u0662\u0660\u0661\u0669", // Arabic-Indic digits
        "\uff11\uff19/\uff10\uff13/\uff12\uff10\uff11\uff19", // full-width digits
        "19\u00a003\u00a02019",
        "19/03/2019\u200b",
        "1/3/2024 9:05",
        "1.3.2024 9:05",
        "01.3.2024 09:05",
        "001.3.2024 9:05",
        "1.003.2024 9:05",
        "9.10.2024 0:00",
        "31.4.2024 1:00",
        "29.2.2023 1:00",
        "31.3.2024 2:30",
        "27.10.2024 2:30",
        "1.3.2024 24:00",
        "1.3.2024 9:5",
        "2024-3-9",
        "2024-03-09",
        "2024-3-019",
        "1\u0663/3/2024",
        "\u0661/3/2024",
        "3/1\u0663/2024",
        "5/05/2024 1:2:3",
        "5/05/2024 1:2:60",
    };
    int fixedReads = 0;
    for (const char *shortTemplate : shortTemplates)
        for (const char *date : dates)
            fixedReads += expectSameReading(shortTemplate, QString::fromUtf8(date));
    EXPECT_GT(fixedReads, 30); // the table reaches the fixed reading, not only the engine
}

// Texts made from each template's own shape, with fields of every width and value, a wrong
// separator, a foreign digit, or text around them now and then.
TEST_P(FixedDigitAgreement, GeneratedTexts)
{
    // The fixed seed makes each run draw the same texts, so a failure can be repeated. Plain
    // remainders are used because the standard distributions may give different values in
    // different libraries.
    std::mt19937 random(20240331);
    // Digits from other scripts, each a single UTF-16 unit, so one can replace an ASCII digit in
    // place.
    const char16_t foreignDigits[] = { u'\u0663', u'\uff13', u'\u0967', u'\u096f' };
    int fixedReads = 0;
    for (const char *shortTemplate : shortTemplates) {
        // Without its quotes the literal T looks like a field letter, which is why the loop below
        // has to name it as an exception.
        const QString shape = QString::fromLatin1(shortTemplate).remove(u'\'');
        for (int n = 0; n < 1500; ++n) {
            QString text;
            for (qsizetype i = 0; i < shape.size();) {
                if (!shape[i].isLetter() || shape[i] == u'T') {
                    text += random() % 40 == 0 ? QChar(u"/-.: x"[random() % 6]) : shape[i];
                    ++i;
                    continue;
                }
                qsizetype end = i;
                while (end < shape.size() && shape[end] == shape[i])
                    ++end;
                const int width = int(end - i);
                // Each range goes slightly past the valid values: month 0 and 13, day 0 and 32,
                // hours 24 and 25, minutes and seconds 60 and 61. Most draws stay valid, which
                // keeps the fixed reading busy.
                const int range = shape[i] == u'y' ? 10000
                    : shape[i] == u'M'             ? 14
                    : shape[i] == u'd'             ? 33
                    : shape[i] == u'H'             ? 26
                                                   : 62;
                QString digits = QString::number(int(random() % uint32_t(range)));
                const int drawn = int(random() % 30);
                // Padding only lengthens. In a two-letter field, 7 becomes 7, 007 or 07 for the
                // three widths, while 12 stays 12 even when one digit is wanted. A number has at
                // least one digit, so the text is never empty and the remainder by its size below
                // is defined.
                const int wanted = drawn == 0 ? width - 1 : drawn == 1 ? width + 1 : width;
                while (digits.size() < wanted)
                    digits.prepend(u'0');
                if (drawn == 2) // a leading zero more than the field's width
                    digits.prepend(u'0');
                if (random() % 50 == 0)
                    digits[random() % uint32_t(digits.size())] = QChar(foreignDigits[random() % 4]);
                text += digits;
                i = end;
            }
            const int around = int(random() % 40);
            if (around == 0)
                text.prepend(u' ');
            else if (around == 1)
                text += u' ';
            else if (around == 2)
                text += u" 12"_s;
            fixedReads += expectSameReading(shortTemplate, text);
        }
    }
    // Out of 1500 texts per template, enough must keep their exact shape. If a change to the odds
    // above makes this fail, the generator has become too wild to test the shortcut.
    EXPECT_GT(fixedReads, 5000);
}

INSTANTIATE_TEST_SUITE_P(Format, FixedDigitAgreement,
    testing::Values("Europe/Berlin", "UTC", "America/New_York"), [](const auto &info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so Europe/Berlin
        // becomes Europe_Berlin.
        std::string name = info.param;
        for (char &c : name)
            if (c == '/')
                c = '_';
        return name;
    });

} // namespace
