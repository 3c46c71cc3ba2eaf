/*
 * Pins down how stored text with {::COLUMN:id} and {::VAR:id} fields becomes display text and
 * returns to its stored form. load() on a ColumnAwareEncoder swaps such a field for a
 * one-character code, counted up from U+16A0, and toRawText() turns the codes found in the
 * encoder's text back into fields, so most encoder tests load first and store afterwards. Other
 * cases unwrap fields typed by hand before they reach the encoder, render formulas and texts
 * readably through a StageContext, and follow the equals sign that marks a formula.
 */
#include "ui/models/column_aware_encoder.h"
#include "ui/models/formula_display.h"
#include "ui/models/text_with_formula_state.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;

// Failure messages stay readable this way, since gtest prints a std::string as text.
std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Names differ from ids on purpose of the lookups: DLQjOK displays as score and a1 as limit.
// Columns and variables are separate lists, so DLQjOK asked for as a variable is not found.
StageContext scoreContext()
{
    return StageContext(
        { std::make_shared<TableColumn>(u"score"_s, ColumnType::number, u"DLQjOK"_s),
            std::make_shared<TableColumn>(u"when"_s, ColumnType::date, u"dt"_s) },
        false, nullptr, { std::make_shared<TableColumn>(u"limit"_s, ColumnType::text, u"a1"_s) });
}

// Without the load() here, toRawText() would hand back the stored text untouched and no codes
// would be assigned.
ColumnAwareEncoder loadedEncoder(const QString &stored)
{
    ColumnAwareEncoder encoder(stored, nullptr);
    encoder.load();
    return encoder;
}

struct EncodeCase {
    const char *name;
    QString stored;
    QString display;
    QString raw;
};

// gtest finds this overload by argument-dependent lookup, so it has to stay in the namespace of
// the type. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const EncodeCase &c, std::ostream *os)
{
    *os << c.name;
}

class ColumnAwareRoundTrips : public testing::TestWithParam<EncodeCase> {};

TEST_P(ColumnAwareRoundTrips, LoadAndStore)
{
    const EncodeCase &c = GetParam();
    ColumnAwareEncoder encoder = loadedEncoder(c.stored);
    EXPECT_EQ(utf8(encoder.text), utf8(c.display));
    EXPECT_EQ(utf8(encoder.toRawText()), utf8(c.raw));
    // Loading a display text again changes nothing.
    encoder.load();
    EXPECT_EQ(utf8(encoder.text), utf8(c.display));
}

// Codes belong to ids, not to fields: in one_id_twice the column and the variable x share U+16A0,
// and both are stored as the kind seen first. In stored_rune the text already holds U+16A0 as an
// ordinary character, so x takes U+16A1 and the original rune is not mistaken for a reference when
// storing. Fields that are neither COLUMN nor VAR with an id vanish, as does the lower-case
// {::column:x}. The case names become part of the test names, so they must be unique and hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(ColumnAware, ColumnAwareRoundTrips,
    testing::Values(
        EncodeCase { "part_example", u"Describe {::COLUMN:DLQjOK} in {::VAR:a1} words{::yyyy}"_s,
            u"Describe \u16A0 in \u16A1 words"_s,
            u"Describe {::COLUMN:DLQjOK} in {::VAR:a1} words"_s },
        EncodeCase { "two_lines", u"a\n{::COLUMN:x}"_s, u"a\n\u16A0"_s, u"a\n{::COLUMN:x}"_s },
        EncodeCase { "field_without_id_dropped", u"a{::COLUMN}b{::column:x}"_s, u"ab"_s, u"ab"_s },
        EncodeCase { "one_id_twice", u"{::COLUMN:x}{::VAR:x}"_s, u"\u16A0\u16A0"_s,
            u"{::COLUMN:x}{::COLUMN:x}"_s },
        EncodeCase { "stored_rune", u"a \u16A0 {::COLUMN:x}"_s, u"a \u16A0 \u16A1"_s,
            u"a \u16A0 {::COLUMN:x}"_s },
        EncodeCase { "further_parts_ignored", u"{::VAR:a1:zz}"_s, u"\u16A0"_s, u"{::VAR:a1}"_s }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ColumnAwareEncoder, NeverShownReturnsTheStoredTextUnchanged)
{
    const QString stored = u"Describe {::COLUMN:DLQjOK} in {::VAR:a1}{::yyyy}"_s;
    ColumnAwareEncoder encoder(stored, nullptr);
    // Loading would have dropped {::yyyy}; an encoder that was not loaded keeps even that.
    EXPECT_EQ(utf8(encoder.toRawText()), utf8(stored));
}

TEST(ColumnAwareEncoder, MoreThanFortyIdsStayStoredAndReadOnly)
{
    QString stored;
    // 41 different ids are one more than an encoder has codes for. load() then gives up on the
    // whole text instead of encoding the first 40, so storing returns it complete.
    for (int i = 0; i < 41; ++i)
        stored += u"{::COLUMN:c"_s + QString::number(i) + u"} "_s;
    ColumnAwareEncoder encoder(stored, nullptr);
    encoder.load();
    EXPECT_TRUE(encoder.isReadOnly());
    EXPECT_FALSE(encoder.isLoaded());
    EXPECT_EQ(utf8(encoder.toRawText()), utf8(stored));
}

TEST(ColumnAwareEncoder, AFortyFirstPickIsRefused)
{
    ColumnAwareEncoder encoder = loadedEncoder(QString());
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(encoder.placeholderFor(QString::number(i), false));
    EXPECT_FALSE(encoder.placeholderFor(u"41st"_s, true));
    // The refusal leaves earlier codes in place. Ids 0 to 39 took codes in the order they were
    // asked for, so id 3 still has 0x16A0 + 3 = 0x16A3.
    EXPECT_EQ(encoder.placeholderFor(u"3"_s, false), QChar(0x16A3));
}

struct CollapseCase {
    const char *name;
    QString text;
    int cursor;
    QString collapsed;
    int cursorAfter;
};

void PrintTo(const CollapseCase &c, std::ostream *os)
{
    *os << c.name;
}

class TypedFields : public testing::TestWithParam<CollapseCase> {};

TEST_P(TypedFields, CollapseToTheirInnerText)
{
    const CollapseCase &c = GetParam();
    const CollapsedFields out = collapseTypedFields(c.text, c.cursor);
    EXPECT_EQ(utf8(out.text), utf8(c.collapsed));
    EXPECT_EQ(out.cursor, c.cursorAfter);
    EXPECT_EQ(out.changed, c.text != c.collapsed);
}

// Unwrapping a field removes four characters, the opening "{::" and the closing "}", and the
// cursor moves back by those that stood before it. For typed_reference that is 19 - 4 = 15, for
// two_fields 11 - 8 = 3, while a cursor ahead of the field stays at 1. A field without its closing
// brace is left alone, so typing can go on inside it.
INSTANTIATE_TEST_SUITE_P(ColumnAware, TypedFields,
    testing::Values(
        CollapseCase { "typed_reference", u"a {::COLUMN:DLQjOK}"_s, 19, u"a COLUMN:DLQjOK"_s, 15 },
        CollapseCase { "unfinished_stays", u"a {::COLUMN:x"_s, 13, u"a {::COLUMN:x"_s, 13 },
        CollapseCase { "cursor_before", u"ab{::x}cd"_s, 1, u"abxcd"_s, 1 },
        CollapseCase { "two_fields", u"{::a}{::b}!"_s, 11, u"ab!"_s, 3 },
        CollapseCase { "chip_inside", u"{::\u16A0}"_s, 5, u"\u16A0"_s, 1 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ColumnAwareEncoder, TypedFieldIsStoredAsInnerTextAndChipInsideStaysAReference)
{
    ColumnAwareEncoder encoder = loadedEncoder(u"{::COLUMN:x}"_s);
    // The loaded x owns U+16A0, so the code left after unwrapping still resolves to it. The typed
    // COLUMN:DLQjOK is plain text by then and does not become a reference.
    encoder.text = collapseTypedFields(u"{::COLUMN:DLQjOK} {::\u16A0}"_s, 0).text;
    EXPECT_EQ(utf8(encoder.toRawText()), "COLUMN:DLQjOK {::COLUMN:x}");
}

TEST(ColumnAwareEncoder, ChipsGetTextDefaultsButDatesNone)
{
    auto values = std::make_shared<TestValues>();
    ColumnAwareEncoder encoder(u"{::COLUMN:DLQjOK}{::COLUMN:dt}{::VAR:a1}{::COLUMN:zz}"_s, values);
    encoder.load();
    // Building the cells also fills the shared test values: the number column gets "1.0" and the
    // text variable "foobar", while the date column gets no entry. The size is asserted next
    // because cells[3] is read further down.
    const auto cells = columnAwareCells(encoder, scoreContext());
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(values->value(u"DLQjOK"_s).text(), u"1.0"_s);
    EXPECT_EQ(values->value(u"a1"_s).text(), u"foobar"_s);
    EXPECT_FALSE(values->contains(u"dt"_s));
    EXPECT_TRUE(cells[3].isChip);
    EXPECT_EQ(cells[3].column, nullptr); // "Unknown column", stored again unchanged
    EXPECT_EQ(utf8(encoder.toRawText()), "{::COLUMN:DLQjOK}{::COLUMN:dt}{::VAR:a1}{::COLUMN:zz}");
}

TEST(ColumnAwareEncoder, PastedStoredTextTakesThisEncodersCodes)
{
    ColumnAwareEncoder encoder = loadedEncoder(u"{::COLUMN:a}"_s);
    // Codes are local to an encoder, so pasted text has to be encoded by the one receiving it.
    // Here a already has U+16A0 and keeps it even when pasted as a variable, and the new id b gets
    // U+16A1.
    EXPECT_EQ(utf8(*encoder.displayTextOf(u"x{::COLUMN:b}{::VAR:a}"_s)), utf8(u"x\u16A1\u16A0"_s));
}

// --- display functions ---------------------------------------------------------------------

struct DisplayCase {
    const char *name;
    QString formula;
    QString input; // displayFormulaInput
    QString shortForm; // displayFormula
};

void PrintTo(const DisplayCase &c, std::ostream *os)
{
    *os << c.name;
}

class DisplayFunctions : public testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayFunctions, ReadableLines)
{
    const DisplayCase &c = GetParam();
    const StageContext ctx = scoreContext();
    EXPECT_EQ(utf8(displayFormulaInput(c.formula, ctx)), utf8(c.input));
    EXPECT_EQ(utf8(displayFormula(c.formula, ctx.columns, ctx.variables)), utf8(c.shortForm));
}

// The two forms differ in how they show a failed lookup: the input form keeps the kind and writes
// N/A for the name, the short form replaces the whole reference with #ERR. References are
// recognised in lower case and with blanks around the id, as variable_spaced_lower shows.
INSTANTIATE_TEST_SUITE_P(Display, DisplayFunctions,
    testing::Values(DisplayCase { "known_column", uR"(IF(GTE(COLUMN("DLQjOK"), 70), 1, 0))"_s,
                        u"IF(GTE({COLUMN: score}, 70), 1, 0)"_s, u"IF(GTE([score], 70), 1, 0)"_s },
        DisplayCase { "unknown_column", uR"(IF(GTE(COLUMN("nope"), 70), 1, 0))"_s,
            u"IF(GTE({COLUMN: N/A}, 70), 1, 0)"_s, u"IF(GTE(#ERR, 70), 1, 0)"_s },
        DisplayCase { "variable_spaced_lower", uR"(var( "a1" ) & true)"_s, u"{VAR: limit} & true"_s,
            u"[limit] & true"_s },
        DisplayCase { "column_id_as_variable", uR"(VAR("DLQjOK"))"_s, u"{VAR: N/A}"_s, u"#ERR"_s }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DisplayFunctions, ColumnAwareText)
{
    // A field with an unknown id stays visible as N/A, whereas {::yyyy} and {::COLUMN}, which
    // carry no id to look up, leave nothing behind.
    EXPECT_EQ(utf8(displayColumnAwareInput(
                  u"Rate {::COLUMN:DLQjOK} by {::VAR:a1}, {::VAR:DLQjOK}{::yyyy}{::COLUMN}"_s,
                  scoreContext())),
        "Rate {COLUMN: score} by {VAR: limit}, {VAR: N/A}");
}

// --- text or formula -----------------------------------------------------------------------

TEST(TextWithFormulaState, OnlyAFirstEqualsSignIsDropped)
{
    // The sign is hidden just for a formula and just in first place; the same "=1+2" held as text
    // is shown in full.
    EXPECT_EQ(TextWithFormulaState(u"=1+2"_s, true).shownText(), u"1+2"_s);
    EXPECT_EQ(TextWithFormulaState(u"1+2"_s, true).shownText(), u"1+2"_s);
    EXPECT_EQ(TextWithFormulaState(u"=1+2"_s, false).shownText(), u"=1+2"_s);
    EXPECT_EQ(TextWithFormulaState(QString(), true).shownText(), QString());
    TextWithFormulaState state(u"a"_s, false);
    // An equals sign inside the text does not switch to a formula, but one at the start does, and
    // setTyped() reports that switch through its result.
    EXPECT_FALSE(state.setTyped(u"a=b"_s));
    EXPECT_TRUE(state.setTyped(u"="_s));
    EXPECT_TRUE(state.isFormula());
    // clear() resets the mode as well as the text, so the next input starts as plain text.
    state.clear();
    EXPECT_FALSE(state.isFormula());
    EXPECT_EQ(state.value(), QString());
}

} // namespace
} // namespace plenwick
