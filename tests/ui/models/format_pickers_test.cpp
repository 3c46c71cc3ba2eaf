/*
 * Checks what the pickers for date and number formats offer, which entry they mark as chosen, and
 * how the custom date editor turns a template into editable text and back. In that editor a field
 * such as {::MM} becomes one placeholder character, called a chip, and other characters stay
 * plain. Tests change the display text or a chip's token, then read the saved template, the sample
 * and whether saving is allowed. An edit made by insertField takes effect only once its text is
 * passed to setDisplayText. The last test looks at the token table and the map from tokens to
 * spreadsheet codes.
 */
#include "format/date_replace_map.h"
#include "ui/models/date_format_input_state.h"
#include "ui/models/format_pickers.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

// GoogleTest prints std::string as readable text, so a failed comparison shows the actual
// characters.
std::string utf8(const QString &text)
{
    return text.toStdString();
}

TEST(DateFormatPicker, FifteenRowsEndingInCustomFormat)
{
    const QStringList &rows = dateFormatRows();
    // An assertion rather than an expectation, because the fixed indexes below would run past a
    // shorter list.
    ASSERT_EQ(rows.size(), 15);
    EXPECT_EQ(rows[0], u"{::yyyy}-{::MM}-{::dd}T{::HH}:{::mm}:{::ss}"_s);
    EXPECT_EQ(rows[13], u"{::dd}/{::MM}/{::yyyy}"_s);
    EXPECT_EQ(rows[14], u"Custom format"_s);
}

// The locale is the one handed in and shownLocale the one the list settles on; they differ when
// none is given.
struct SelectionCase {
    const char *name;
    QString format;
    QString locale;
    int checkedRow; // -1: none
    QString selected;
    QString shownLocale;
};

void PrintTo(const SelectionCase &c, std::ostream *os)
{
    *os << c.name;
}

class DateSelections : public testing::TestWithParam<SelectionCase> {};

TEST_P(DateSelections, TheCheckMarkAndTheLocale)
{
    const SelectionCase &c = GetParam();
    const DateFormatListState state(c.format, c.locale);
    EXPECT_EQ(utf8(state.selected), utf8(c.selected));
    EXPECT_EQ(utf8(state.locale), utf8(c.shownLocale));
    // Every row is asked, so a second check mark fails too. With checkedRow -1 no row may be
    // marked.
    for (int row = 0; row < dateFormatRows().size(); ++row)
        EXPECT_EQ(state.checked(dateFormatRows()[row]), row == c.checkedRow) << row;
}

// An empty locale is shown as en-US. A format that is no preset stays selected as text without a
// mark, and the literal text "Custom format" does not mark the row with that label either.
INSTANTIATE_TEST_SUITE_P(Pickers, DateSelections,
    testing::Values(SelectionCase { "preset_six", u"{::yyyy}-{::MM}-{::dd}"_s, u"en-US"_s, 5,
                        u"{::yyyy}-{::MM}-{::dd}"_s, u"en-US"_s },
        SelectionCase { "no_format", u"General"_s, u"de-DE"_s, -1, u"General"_s, u"de-DE"_s },
        SelectionCase { "custom_template", u"{::dd}.{::MM}.{::yyyy}"_s, u""_s, -1,
            u"{::dd}.{::MM}.{::yyyy}"_s, u"en-US"_s },
        SelectionCase { "custom_row_text", u"Custom format"_s, u"en-US"_s, -1, u"Custom format"_s,
            u"en-US"_s }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DateFormatPicker, LocalesAreSortedByCodeUnitsOnce)
{
    const QStringList &tags = localeTags();
    ASSERT_FALSE(tags.isEmpty());
    EXPECT_LT(tags.indexOf(u"af"_s), tags.indexOf(u"af-ZA"_s));
    // By code units a digit sorts before a letter, so en-029 comes before en-AU; a language-aware
    // sort could order them otherwise.
    EXPECT_LT(tags.indexOf(u"en-029"_s), tags.indexOf(u"en-AU"_s));
    // indexOf gives -1 for a missing tag, which would satisfy the comparison above, so presence is
    // checked separately.
    EXPECT_GE(tags.indexOf(u"en-029"_s), 0);
    // The strict comparison proves the order and also that no tag appears twice.
    for (int i = 1; i < tags.size(); ++i)
        EXPECT_LT(tags[i - 1], tags[i]);
}

TEST(DateFormatPicker, TheSearchIsALowerCaseContainsFilter)
{
    const QStringList &tags = localeTags();
    EXPECT_TRUE(filterLocaleTags(tags, u"EN-US"_s).contains(u"en-US"_s));
    // The query matches inside the lowered tag: "de-d" is found in "de-de", and the result still
    // carries the tag in its own spelling.
    EXPECT_EQ(filterLocaleTags(tags, u"de-d"_s), QStringList { u"de-DE"_s });
    EXPECT_TRUE(filterLocaleTags(tags, u"zz-none"_s).isEmpty());
    EXPECT_EQ(filterLocaleTags(tags, QString()), tags);
}

// The checked member holds the label of a preset, not its code, because labels are what the list
// compares.
struct NumberCase {
    const char *name;
    QString code;
    QString checked; // "" none
    QString customStart;
};

void PrintTo(const NumberCase &c, std::ostream *os)
{
    *os << c.name;
}

class NumberSelections : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberSelections, TheCheckMarkAndTheCustomStart)
{
    const NumberCase &c = GetParam();
    const FormatListState state(c.code);
    for (const NumberPreset &preset : numberFormatPresets())
        EXPECT_EQ(state.checked(preset.label), preset.label == c.checked) << utf8(preset.label);
    EXPECT_EQ(utf8(state.customStartingCode()), utf8(c.customStart));
}

// A preset's code is also the starting point for a custom one, so "#,##0.00" is kept, while
// General starts the custom editor empty. An empty code marks nothing, although the "Custom
// format" preset has an empty code itself.
INSTANTIATE_TEST_SUITE_P(Pickers, NumberSelections,
    testing::Values(NumberCase { "thousands", u"#,##0.00"_s, u"1,234.56"_s, u"#,##0.00"_s },
        NumberCase { "general", u"General"_s, u"General"_s, u""_s },
        NumberCase { "custom_code", u"0.000"_s, u""_s, u"0.000"_s },
        NumberCase { "empty_code", u""_s, u""_s, u""_s }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(NumberFormatPicker, PresetsHoldTheirCodes)
{
    const auto &presets = numberFormatPresets();
    ASSERT_EQ(presets.size(), 15u);
    EXPECT_EQ(presets[13].label, u"$1235"_s);
    EXPECT_EQ(presets[13].code, u"\"$\"#,##0"_s);
    EXPECT_EQ(presets[10].code, u"#,##0 ;(#,##0)"_s);
    EXPECT_EQ(presets[14].label, u"Custom format"_s);
    EXPECT_EQ(presets[14].code, QString());
    EXPECT_EQ(numberCheatsheet().size(), 9u);
    EXPECT_EQ(numberCheatsheet()[4].symbol, u".(period)"_s);
}

TEST(NumberFormatPicker, SamplesOfTypedCodes)
{
    // The sample number is 1234.567: one decimal rounds it to 1234.6, two with grouping give
    // 1,234.57, and General shows it unrounded.
    EXPECT_EQ(numberFormatSample(u"0.0"_s), u"1234.6"_s);
    EXPECT_EQ(numberFormatSample(u"#,##0.00"_s), u"1,234.57"_s);
    EXPECT_EQ(numberFormatSample(u"General"_s), u"1234.567"_s);
}

// Writes a chip as its group and variant, such as MONTH(2), and a plain cell as its text, so one
// list shows both kinds in order.
QStringList labelsOf(const DateFormatInputState &state)
{
    QStringList labels;
    for (const FtCharBlock &cell : state.elements())
        labels.append(
            cell.isChip() ? cell.text + u'(' + QString::number(cell.variant) + u')' : cell.text);
    return labels;
}

TEST(CustomDateFormat, AnEmptyStartOpensOnTheDefaultTemplate)
{
    const DateFormatInputState state(QString(), u"en-US"_s);
    // Eleven cells: six chips and the five separators between them, each separator being a cell of
    // its own.
    EXPECT_EQ(labelsOf(state),
        (QStringList { u"YEAR(1)"_s, u"-"_s, u"MONTH(2)"_s, u"-"_s, u"DAY_IN_MONTH(2)"_s, u"T"_s,
            u"HOUR24(2)"_s, u":"_s, u"MINUTE(2)"_s, u":"_s, u"SECOND(2)"_s }));
    EXPECT_EQ(state.saveTemplate(), u"{::yyyy}-{::MM}-{::dd}T{::HH}:{::mm}:{::ss}"_s);
    EXPECT_EQ(state.sample(), u"1990-07-23T13:22:59"_s);
    EXPECT_TRUE(state.savable());
}

TEST(CustomDateFormat, TextWithoutFieldsStaysPlain)
{
    const DateFormatInputState state(u"General"_s, u"en-US"_s);
    // The seven letters become seven plain cells. None is read as a date pattern, so sample and
    // saved template repeat the text.
    EXPECT_EQ(state.elements().size(), 7u);
    EXPECT_EQ(state.sample(), u"General"_s);
    EXPECT_EQ(state.saveTemplate(), u"General"_s);
}

TEST(CustomDateFormat, AVariantChangesTheSavedField)
{
    DateFormatInputState state(u"{::dd} {::MM}"_s, u"en-US"_s);
    // The display text is chip, blank, chip, so the month sits at index 2. Its character is the
    // key that chipLabel and setToken use.
    const char16_t month = state.displayText().at(2).unicode();
    EXPECT_EQ(state.chipLabel(month), u"MONTH(2)"_s);
    state.setToken(month, u"MMMM"_s);
    EXPECT_EQ(state.chipLabel(month), u"MONTH(4)"_s);
    EXPECT_EQ(state.saveTemplate(), u"{::dd} {::MMMM}"_s);
    EXPECT_EQ(state.sample(), u"23 July"_s) << "the blank stays";
}

TEST(CustomDateFormat, ACopiedChipSharesItsCode)
{
    DateFormatInputState state(u"{::MM}"_s, u"en-US"_s);
    const QChar code = state.displayText().at(0);
    // The same character stands twice in the text, so it refers to one field. Setting its token
    // once changes both places.
    state.setDisplayText(QString(code) + u'/' + code);
    state.setToken(code.unicode(), u"M"_s);
    EXPECT_EQ(state.saveTemplate(), u"{::M}/{::M}"_s);
}

TEST(CustomDateFormat, DeletingEverythingSavesTheEmptyTemplate)
{
    DateFormatInputState state(u"{::yyyy}"_s, u"en-US"_s);
    // Deleting the text is not the same as opening with an empty template: the default does not
    // come back.
    state.setDisplayText(QString());
    EXPECT_EQ(state.sample(), QString());
    EXPECT_EQ(state.saveTemplate(), QString());
}

TEST(CustomDateFormat, ASuggestionInsertsAtTheCursor)
{
    DateFormatInputState state(u"{::dd}."_s, u"en-US"_s);
    // The first argument is the group and the second the cursor. The new chip takes one character,
    // so the cursor moves from 2 to 3, and it starts with the group's first variant, {::M}.
    const auto edit = state.insertField(2, 2); // MONTH at the end
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->cursor, 3);
    state.setDisplayText(edit->text);
    EXPECT_EQ(state.saveTemplate(), u"{::dd}.{::M}"_s);
    EXPECT_EQ(state.groupSample(1), u"1990"_s);
    EXPECT_EQ(state.groupSample(0), u"AD"_s);
}

TEST(CustomDateFormat, AFieldThatIsNoTokenIsARedChipAndBlocksSave)
{
    const DateFormatInputState state(u"{::yyyy}-{::foo}"_s, u"en-US"_s);
    // An unknown field still becomes a chip, labelled with its bare name. It belongs to no group,
    // and its presence alone prevents saving.
    const char16_t unknown = state.displayText().at(2).unicode();
    EXPECT_EQ(state.chipLabel(unknown), u"foo"_s);
    EXPECT_FALSE(state.groupOf(unknown).has_value()) << "no variant sheet";
    EXPECT_FALSE(state.savable());
}

TEST(CustomDateFormat, AFieldMarkTypedByHandIsSavedAsTyped)
{
    DateFormatInputState state(QString(u"x"_s), u"en-US"_s);
    // Typed marks are not turned into chips, but they are still checked: a known token may be
    // saved and an unknown one may not.
    state.setDisplayText(u"{::yyyy}!"_s);
    EXPECT_EQ(state.saveTemplate(), u"{::yyyy}!"_s);
    EXPECT_TRUE(state.savable());
    state.setDisplayText(u"{::nope}"_s);
    EXPECT_FALSE(state.savable()) << "no spreadsheet code could hold it";
}

TEST(CustomDateFormat, FortyFieldsAtMost)
{
    QString start;
    for (int i = 0; i < 41; ++i)
        start += u"{::d}"_s;
    DateFormatInputState state(start, u"en-US"_s);
    // Equal fields do not share a code when a template is opened, so 41 of them use up all 40. The
    // last stays as the five characters of "{::d}", giving a length of 45, and saving still
    // returns the full template.
    EXPECT_EQ(state.displayText().size(), 40 + 5) << "the 41st stays a typed mark";
    EXPECT_EQ(state.saveTemplate(), start);
    EXPECT_FALSE(state.insertField(1, 0).has_value()) << "every code is in the text";
    // A code whose chips are all gone serves again.
    state.setDisplayText(state.displayText().mid(1));
    const auto edit = state.insertField(1, 0);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text.at(0), QChar(0x16A0));
}

TEST(CustomDateFormat, AnApostropheIsQuotedAsTheEngineDoes)
{
    const DateFormatInputState state(u"{::yyyy}'s"_s, u"en-US"_s);
    // The apostrophe appears once, and the letter after it is plain text, not seconds.
    EXPECT_EQ(state.sample(), u"1990's"_s);
}

TEST(CustomDateFormat, AnUnknownLocaleShowsTheError)
{
    const DateFormatInputState state(u"{::yyyy}"_s, u"xx-NOPE"_s);
    // A failing locale is reported through the sample text and not by an exception. Only the
    // prefix is compared, so the rest of the message may change.
    EXPECT_TRUE(state.sample().startsWith(u"ERROR "_s)) << utf8(state.sample());
}

TEST(DateTokenTable, GroupsLabelsAndCodes)
{
    const auto options = dateFormatOptions();
    ASSERT_EQ(options.size(), 12u);
    EXPECT_EQ(QString::fromUtf16(options[9].group), u"FRACITIONAL_SECOND"_s);
    EXPECT_EQ(QString::fromUtf16(options[2].variants[2].label), u"Month as abbreviation"_s);
    const DateCodeMap map = excelDateFormatReplaceMap();
    EXPECT_EQ(map.size(), 23u);
    // Walks the pairs and returns "missing" for an absent token, which keeps it apart from Q, a
    // token that is present with an empty code. Keys differ by case: H gives "h" while h gives "h
    // AM/PM".
    const auto codeOf = [&map](const QString &token) {
        for (const auto &[key, code] : map) {
            if (key == token)
                return code;
        }
        return u"missing"_s;
    };
    EXPECT_EQ(codeOf(u"MMM"_s), u"mmm"_s);
    EXPECT_EQ(codeOf(u"h"_s), u"h AM/PM"_s);
    EXPECT_EQ(codeOf(u"H"_s), u"h"_s);
    EXPECT_EQ(codeOf(u"Q"_s), u""_s);
}

} // namespace
