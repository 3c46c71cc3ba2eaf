/*
 * Exercises the state behind the formula editor, in which each column or variable reference is
 * shown as a single placeholder character, a chip, and written back as COLUMN("id") or VAR("id")
 * on saving. Loading a stored formula builds the chips and validates at once. Later edits go
 * through refresh, which updates cells and suggestions, and then validate, which sets status,
 * underlines and savability. PlaceholderMap ties characters to ids from U+16A0 upward and is
 * shared by loading, editing and saving. The validation cases also evaluate the saved formula
 * separately and compare the result with the status line.
 */
#include "formula/cast.h"
#include "formula/column_index.h"
#include "formula/evaluate_exception.h"
#include "formula/wick_parser.h"
#include "ui/models/formula_input_state.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;

// Takes the id first, unlike the TableColumn constructor, which takes name, type and id.
ColumnPtr column(const QString &id, const QString &name, ColumnType type)
{
    return std::make_shared<TableColumn>(name, type, id);
}

// The columns and variables every case sees: a score, a name, a birthday and two variables.
struct Table {
    // Ids and names differ on purpose: references in a formula use the id, while suggestions and
    // picks go by the name.
    ColumnList columns { column(u"DLQjOK"_s, u"score"_s, ColumnType::number),
        column(u"nm"_s, u"Name"_s, ColumnType::text),
        column(u"bd"_s, u"Birthday"_s, ColumnType::date) };
    ColumnList variables { column(u"a1"_s, u"limit"_s, ColumnType::number),
        column(u"x"_s, u"region"_s, ColumnType::text) };
};

// Gives each test its own state, already loaded and validated, so the status can be read directly.
// Without test data the state still has to provide a map, because evaluateStored reads through
// testData().
FormulaInputState loaded(const QString &formula, TestValuesPtr testData = {})
{
    const Table table;
    FormulaInputState state(table.columns, table.variables, std::move(testData));
    state.load(formula);
    return state;
}

std::string formulaInputStateUtf8(const QString &text)
{
    return text.toStdString();
}

// --- round trips ---------------------------------------------------------------------------

struct TripCase {
    // The stored and saved texts are separate members because a round trip may normalise a
    // reference; only the saved one starts with "=".
    const char *name;
    QString stored; // without "="
    QString display;
    QString saved; // with "="
};

void PrintTo(const TripCase &c, std::ostream *os)
{
    *os << c.name;
}

class RoundTrips : public testing::TestWithParam<TripCase> {};

TEST_P(RoundTrips, LoadShowsChipsAndSaveWritesReferences)
{
    const TripCase &c = GetParam();
    FormulaInputState state = loaded(c.stored);
    EXPECT_EQ(formulaInputStateUtf8(state.text()), formulaInputStateUtf8(c.display));
    EXPECT_EQ(formulaInputStateUtf8(state.storedFormula()), formulaInputStateUtf8(c.saved));
}

// Lower case and inner blanks in column( "DLQjOK" ) are normalised on saving, while blanks
// elsewhere are kept. A quoted "var" is text and makes no chip. COLUMN("x") and VAR("x") share the
// id x and hence one chip, so both are saved with the kind seen first. A U+16A0 already in the
// stored text remains a character, and the chip beside it takes U+16A1.
INSTANTIATE_TEST_SUITE_P(Formula, RoundTrips,
    testing::Values(
        TripCase { "part_example", uR"(IF(GTE(COLUMN("DLQjOK"), 70), 1, 0))"_s,
            u"IF(GTE(\u16A0, 70), 1, 0)"_s, uR"(=IF(GTE(COLUMN("DLQjOK"), 70), 1, 0))"_s },
        TripCase { "lower_case_and_spaced", uR"(IF(GTE(column( "DLQjOK" ), 70), 1, 0))"_s,
            u"IF(GTE(\u16A0, 70), 1, 0)"_s, uR"(=IF(GTE(COLUMN("DLQjOK"), 70), 1, 0))"_s },
        TripCase { "quoted_var_is_no_reference", uR"("var"("x"))"_s, uR"("var"("x"))"_s,
            uR"(="var"("x"))"_s },
        TripCase { "column_and_var_of_one_id", uR"(CONCAT(COLUMN("x"), VAR("x")))"_s,
            u"CONCAT(\u16A0, \u16A0)"_s, uR"(=CONCAT(COLUMN("x"), COLUMN("x")))"_s },
        TripCase { "variable", uR"(VAR("a1") * 2)"_s, u"\u16A0 * 2"_s, uR"(=VAR("a1") * 2)"_s },
        TripCase { "trailing_spaces", u"1 +  2   "_s, u"1 +  2   "_s, u"=1 +  2   "_s },
        TripCase {
            "unfinished_quote", uR"(CONCAT("ab )"_s, uR"(CONCAT("ab )"_s, uR"(=CONCAT("ab )"_s },
        TripCase { "boolean_keeps_its_case", u"IF(true, 1, 0)"_s, u"IF(true, 1, 0)"_s,
            u"=IF(true, 1, 0)"_s },
        TripCase { "stored_rune_stays_a_character", u"\u16A0 + COLUMN(\"nm\")"_s,
            u"\u16A0 + \u16A1"_s, u"=\u16A0 + COLUMN(\"nm\")"_s },
        TripCase { "empty", u""_s, u""_s, u"="_s }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FormulaInputState, StoredRuneIsNoChipAndItsCodeIsNeverHandedOut)
{
    FormulaInputState state = loaded(u"\u16A0"_s);
    EXPECT_FALSE(state.placeholders().hasEntry(0x16A0));
    // The character in the text has blocked U+16A0, so the first id asked for gets the next code.
    // Otherwise the plain character would turn into a reference on saving.
    EXPECT_EQ(state.placeholders().placeholderFor(u"nm"_s, false), QChar(0x16A1));
    ASSERT_EQ(state.cells().size(), 1u);
    EXPECT_FALSE(state.cells()[0].isChip);
    // As the character belongs to no chip, the parser finds no id for it and reports an error.
    EXPECT_EQ(formulaInputStateUtf8(*state.errorMessage()), "unknown column/variable");
}

// --- placeholders --------------------------------------------------------------------------

TEST(PlaceholderMap, HandsOutUpwardAndLooksUpByIdAlone)
{
    PlaceholderMap map;
    EXPECT_EQ(map.placeholderFor(u"a"_s, false), QChar(0x16A0));
    EXPECT_EQ(map.placeholderFor(u"b"_s, true), QChar(0x16A1));
    // Asking for a known id with the other kind returns the same code and does not advance the
    // next one.
    EXPECT_EQ(map.placeholderFor(u"a"_s, true), QChar(0x16A0));
    EXPECT_EQ(map.placeholderFor(u"a"_s, false), QChar(0x16A0));
    EXPECT_EQ(map.nextCode(), char16_t(0x16A2));
    EXPECT_FALSE(map.find(0x16A0)->isVar); // the kind recorded first
    EXPECT_TRUE(map.find(0x16A1)->isVar);
    EXPECT_EQ(map.find(0x16A2), nullptr);
    // The context is what the parser uses to turn a code back into an id, so it must hold both
    // entries.
    const ParseletContext context = map.parseletContext();
    EXPECT_EQ(context.placeholders.size(), 2);
    EXPECT_EQ(context.placeholders.value(0x16A1).id, u"b"_s);
}

TEST(PlaceholderMap, ReservedCodesAreSkippedAndTheLimitCountsThem)
{
    PlaceholderMap map;
    // Reserves the two codes that occur in the text; the "x" lies outside the range. New ids then
    // take the gap at U+16A1 and continue at U+16A3.
    map.reserveCharactersOf(u"x\u16A0\u16A2"_s);
    EXPECT_EQ(map.placeholderFor(u"a"_s, false), QChar(0x16A1));
    EXPECT_EQ(map.placeholderFor(u"b"_s, false), QChar(0x16A3));
    // The ids "2" to "37" take 36 codes from U+16A4 to U+16C7. With "a", "b" and the two reserved
    // codes that makes 40, which is the limit.
    for (int i = 2; i < 38; ++i)
        ASSERT_TRUE(map.placeholderWithinLimit(QString::number(i), false));
    EXPECT_EQ(map.nextCode(), char16_t(0x16C8));
    EXPECT_FALSE(map.placeholderWithinLimit(u"one more"_s, false));
    // The limit applies to new ids only; an id that has a code already is still found when the
    // range is full.
    EXPECT_EQ(map.placeholderWithinLimit(u"a"_s, false), QChar(0x16A1));
    // The formula editor itself has no limit: the next code is an ordinary character.
    EXPECT_EQ(map.placeholderFor(u"one more"_s, false), QChar(0x16C8));
}

// --- suggestions ---------------------------------------------------------------------------

std::vector<std::string> suggestionNames(const FormulaInputState &state)
{
    std::vector<std::string> names;
    for (const FormulaInputOption *option : state.suggestions())
        names.push_back(formulaInputStateUtf8(option->name));
    return names;
}

// Returns a reference into the state's own list, valid only while that list lives unchanged. A
// missing name throws, which ends the test with the name in the message.
const FormulaInputOption &optionNamed(const FormulaInputState &state, const QString &name)
{
    for (const FormulaInputOption &option : state.options()) {
        if (option.name == name)
            return option;
    }
    throw std::runtime_error("no option " + name.toStdString());
}

// The replaced range starts at replaceStart and ends before replaceEnd; equal values mean a plain
// insertion at the cursor. The last two members are not read when pick is empty.
struct SuggestCase {
    const char *name;
    QString text;
    int cursor;
    QString pick; // the option picked, or empty
    std::optional<std::string> firstSuggestion; // none: no suggestion at all
    int replaceStart;
    int replaceEnd;
    QString afterPick;
    int cursorAfterPick;
};

void PrintTo(const SuggestCase &c, std::ostream *os)
{
    *os << c.name;
}

class Suggestions : public testing::TestWithParam<SuggestCase> {};

TEST_P(Suggestions, ByCursorAndPick)
{
    const SuggestCase &c = GetParam();
    FormulaInputState state = loaded(QString());
    // The chip must be in the map before refresh sees the text, or the character would count as an
    // ordinary one.
    if (c.text.contains(QChar(0x16A0)))
        state.placeholders().placeholderFor(u"nm"_s, false);
    state.refresh(c.text, c.cursor);
    const auto names = suggestionNames(state);
    if (c.firstSuggestion) {
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.front(), *c.firstSuggestion);
    } else {
        EXPECT_TRUE(names.empty());
    }
    EXPECT_EQ(state.replaceStart(), c.replaceStart);
    EXPECT_EQ(state.replaceEnd(), c.replaceEnd);
    // Cases without a pick end here, after the suggestions and the range have been checked.
    if (c.pick.isEmpty())
        return;
    const auto edit = state.selectSuggestion(optionNamed(state, c.pick));
    EXPECT_EQ(formulaInputStateUtf8(edit.text), formulaInputStateUtf8(c.afterPick));
    EXPECT_EQ(edit.cursor, c.cursorAfterPick);
}

// Picking SUM for "su" replaces 0 to 2 and leaves the cursor at 4, between the parentheses,
// because SUM needs an argument. RAND needs none, so in "1 + ran" the cursor lands behind them at
// 10. A column replaces the typed word with one chip, so "day" becomes a single character with the
// cursor at 1. Where no word stands before the cursor the full list is offered, starting with the
// first column, but directly after a chip nothing is.
INSTANTIATE_TEST_SUITE_P(Formula, Suggestions,
    testing::Values(SuggestCase { "after_paren_all_at_cursor", u"SUM("_s, 4, u"score"_s, "score", 4,
                        4, u"SUM(\u16A0"_s, 5 },
        SuggestCase {
            "su_to_sum_between_parens", u"su"_s, 2, u"SUM"_s, "SUM", 0, 2, u"SUM()"_s, 4 },
        SuggestCase {
            "rand_after_parens", u"1 + ran"_s, 7, u"RAND"_s, "RAND", 4, 7, u"1 + RAND()"_s, 10 },
        SuggestCase { "chip_offers_nothing", u"\u16A0"_s, 1, {}, std::nullopt, 1, 1, {}, 0 },
        SuggestCase { "day_offers_the_column_first", u"day"_s, 3, u"Birthday"_s, "Birthday", 0, 3,
            u"\u16A0"_s, 1 },
        SuggestCase { "running_spaces_all", u"1 +   "_s, 5, {}, "score", 5, 5, {}, 0 },
        SuggestCase { "cursor_at_start_all", u"SUM"_s, 0, {}, "score", 0, 0, {}, 0 },
        SuggestCase { "inside_number_all", u"12"_s, 1, {}, "score", 1, 1, {}, 0 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FormulaInputState, DayOffersBirthdayThenFunctionsInRegistrationOrder)
{
    FormulaInputState state = loaded(QString());
    state.refresh(u"day"_s, 3);
    const auto names = suggestionNames(state);
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names[0], "Birthday");
    // An absent name gives the position one past the end. The last comparison shows that WEEKDAY
    // is present, and through the chain of comparisons TODAY and DAY are too.
    auto position = [&](const std::string &name) {
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    EXPECT_LT(position("TODAY"), position("DAY"));
    EXPECT_LT(position("DAY"), position("WEEKDAY"));
    EXPECT_LT(position("WEEKDAY"), ptrdiff_t(names.size()));
}

TEST(FormulaInputState, OptionsAreColumnsVariablesThenVisibleFunctions)
{
    FormulaInputState state = loaded(QString());
    const auto &options = state.options();
    // Three columns and two variables come first, so index 5 is the first function and more than
    // five options are needed.
    ASSERT_GT(options.size(), 5u);
    EXPECT_EQ(options[0].type, FormulaInputOptionType::column);
    EXPECT_EQ(options[0].icon, u"numbers"_s);
    EXPECT_EQ(options[1].icon, u"text_fields"_s);
    EXPECT_EQ(options[2].icon, u"calendar"_s);
    EXPECT_EQ(options[3].type, FormulaInputOptionType::variable);
    EXPECT_EQ(options[3].value, u"a1"_s);
    EXPECT_EQ(options[5].type, FormulaInputOptionType::function);
    EXPECT_TRUE(options[5].help.has_value());
    // The smallest argument count decides where the cursor goes when a function is picked: behind
    // the parentheses for 0, between them otherwise.
    EXPECT_EQ(optionNamed(state, u"RAND"_s).minArgs, 0);
    EXPECT_EQ(optionNamed(state, u"SUM"_s).minArgs, 1);
}

// --- validation ----------------------------------------------------------------------------

struct CheckCase {
    const char *name;
    QString text; // the display text; U+16A0 stands for the column "nm", U+16A1 for "zz"
    std::string status;
    // First and last underlined cell, both included, so { 3, 3 } marks exactly one cell.
    std::optional<std::pair<int, int>> underlined;
    bool savable;
};

void PrintTo(const CheckCase &c, std::ostream *os)
{
    *os << c.name;
}

// The test row the editor evaluates on, rebuilt here: test values, else defaults by type.
QString evaluateStored(const QString &stored, const FormulaInputState &state)
{
    // Parsing stands outside the try block: a formula that cannot be parsed should fail the test,
    // not turn into an #ERROR text that might match.
    const ExpressionPtr tree = parseFormula(stored);
    std::vector<QString> ids;
    ValueList row;
    // A test value wins over the default of its type. Without one a number is 1.0, a date is
    // 2022-01-01 and a text is "foobar".
    auto valueOf = [&](const TableColumn &column) {
        const Value test = state.testData()->value(column.id);
        if (!test.isNone())
            return test;
        return column.type == ColumnType::number ? Value(1.0)
            : column.type == ColumnType::date    ? Value(u"2022-01-01"_s)
                                                 : Value(u"foobar"_s);
    };
    // Ids and values are added in step, since the index maps an id to the position of its value in
    // the row.
    for (const ColumnPtr &c : state.columns()) {
        ids.push_back(c->id);
        row.push_back(valueOf(*c));
    }
    Variables variables;
    for (const ColumnPtr &v : state.variables())
        variables.insert(v->id, valueOf(*v));
    const ColumnIndex index(std::move(ids));
    try {
        const auto text = Cast(tree->value(EvalContext(index, row, variables))).toStr();
        // A result that cannot be written as text gives the bare #ERROR, while a FormulaError
        // thrown during evaluation adds its message in parentheses.
        if (!text.value)
            return u"#ERROR"_s;
        QString out = *text.value;
        // Drops the decimal part of a whole number, so 3.0 is shown as 3. It works on the text, so
        // the quoted "1.0" becomes 1 as well.
        if (out.endsWith(u".0"_s))
            out.chop(2);
        return out;
    } catch (const FormulaError &error) {
        return u"#ERROR("_s + error.message() + u')';
    }
}

class Validation : public testing::TestWithParam<CheckCase> {};

TEST_P(Validation, StatusUnderlineAndSave)
{
    const CheckCase &c = GetParam();
    FormulaInputState state = loaded(QString());
    // The order of these two calls fixes the codes the cases rely on: U+16A0 for nm, then U+16A1
    // for zz, an id that no column or variable has.
    state.placeholders().placeholderFor(u"nm"_s, false);
    state.placeholders().placeholderFor(u"zz"_s, false);
    state.refresh(c.text, int(c.text.size()));
    state.validate();
    EXPECT_EQ(formulaInputStateUtf8(state.statusText()), c.status);
    EXPECT_EQ(state.canSave(), c.savable);
    // All cells are checked, so an underline outside the expected range fails as well as a missing
    // one.
    for (size_t j = 0; j < state.cells().size(); ++j) {
        const bool inside
            = c.underlined && c.underlined->first <= int(j) && int(j) <= c.underlined->second;
        EXPECT_EQ(state.cells()[j].underlined, inside) << "cell " << j;
    }
    // What the status line showed is what the run computes from the saved formula.
    if (state.statusKind() == FormulaInputState::StatusKind::result) {
        EXPECT_EQ(
            "= " + formulaInputStateUtf8(evaluateStored(state.storedFormula(), state)), c.status);
    }
}

INSTANTIATE_TEST_SUITE_P(Formula, Validation,
    testing::Values(CheckCase { "sum_of_numbers", u"1+2"_s, "= 3", std::nullopt, true },
        CheckCase { "quoted_decimal", u"\"1.0\""_s, "= 1", std::nullopt, true },
        CheckCase { "empty", u""_s, "tap column/var name to edit test value", std::nullopt, true },
        CheckCase { "unclosed_call", u"SUM("_s, "missing )", std::pair { 3, 3 }, false },
        CheckCase { "lone_paren", u")"_s, "invalid expression", std::pair { 0, 0 }, false },
        CheckCase {
            "text_after_expression", u"SUM(1) 2"_s, "unexpected token", std::pair { 7, 7 }, false },
        CheckCase { "chip_in_quotes", u"LEN(\"a\u16A0\")"_s, "column/variable inside a text",
            std::pair { 6, 6 }, false },
        CheckCase { "chip_of_column", u"UPPER(\u16A0)"_s, "= FOOBAR", std::nullopt, true },
        CheckCase { "line_break", u"1+\n2"_s, "invalid expression", std::pair { 2, 2 }, false },
        CheckCase { "bare_function", u"SUM"_s, "Expected function SUM() to be called",
            std::pair { 0, 2 }, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FormulaInputState, UnknownIdShowsUnknownChipAndErrorResultButSaves)
{
    FormulaInputState state = loaded(uR"(COLUMN("zz"))"_s);
    ASSERT_EQ(state.cells().size(), 1u);
    EXPECT_TRUE(state.cells()[0].isChip);
    // The reference is well formed, so it is drawn as a chip without a column. Only the evaluation
    // fails, which does not prevent saving, and the id is written back unchanged.
    EXPECT_EQ(state.cells()[0].column, nullptr);
    EXPECT_TRUE(state.statusText().startsWith(u"= #ERROR"_s))
        << formulaInputStateUtf8(state.statusText());
    EXPECT_TRUE(state.canSave());
    EXPECT_EQ(formulaInputStateUtf8(state.storedFormula()), R"(=COLUMN("zz"))");
}

TEST(FormulaInputState, AFortyFirstIdIsAParseErrorAndCannotBeSaved)
{
    FormulaInputState state = loaded(QString());
    QString text = u"CONCAT("_s;
    // placeholderFor has no limit, so it hands out 41 codes. Commas separate the chips and the
    // last one is followed by the closing parenthesis.
    for (int i = 0; i < 41; ++i) {
        text += state.placeholders().placeholderFor(u"id"_s + QString::number(i), false);
        text += i < 40 ? u","_s : u")"_s;
    }
    state.refresh(text, 0);
    state.validate();
    // The parser accepts only 40 codes, so the last one is an invalid expression to it.
    EXPECT_EQ(formulaInputStateUtf8(*state.errorMessage()), "invalid expression");
    EXPECT_FALSE(state.canSave());
    // The second character from the end is the 41st chip. The cells still draw it as one, because
    // they follow the map and not the parser's limit.
    EXPECT_TRUE(state.cells()[size_t(text.size()) - 2].isChip);
}

TEST(FormulaInputState, EvaluationErrorShowsErrorTextAndSaves)
{
    // DAY("x") parses but fails when evaluated. Such errors depend on the values, so the formula
    // may still be saved.
    FormulaInputState state = loaded(u"DAY(\"x\")"_s);
    EXPECT_TRUE(state.statusText().startsWith(u"= #ERROR"_s))
        << formulaInputStateUtf8(state.statusText());
    EXPECT_TRUE(state.canSave());
    // Compares the whole text, including the message, with an evaluation of the saved formula.
    EXPECT_EQ(formulaInputStateUtf8(u"= "_s + evaluateStored(state.storedFormula(), state)),
        formulaInputStateUtf8(state.statusText()));
}

TEST(FormulaInputState, EmptyTextKeepsTheLastResult)
{
    FormulaInputState state = loaded(u"1+2"_s);
    state.refresh(QString(), 0);
    state.validate();
    // Clearing the text leaves the earlier result in the status line. The hint seen in the empty
    // validation case appears when there is no result yet.
    EXPECT_EQ(formulaInputStateUtf8(state.statusText()), "= 3");
}

TEST(FormulaInputState, ChipsPutDefaultsIntoTheSharedMap)
{
    auto testData = std::make_shared<TestValues>();
    testData->insert(u"nm"_s, Value(u"Ada"_s));
    // The columns bd and the variable x occur only in the branch that is not taken, so their
    // defaults below must come from their chips and not from evaluation.
    FormulaInputState state = loaded(
        uR"(IF(GT(COLUMN("DLQjOK"), 0), COLUMN("nm"), IF(GT(YEAR(COLUMN("bd")), 0), VAR("x"), 0)))"_s,
        testData);
    // A value already in the map is not overwritten. The others get defaults by type, and the date
    // is stored as a date value, not as text.
    EXPECT_EQ(testData->value(u"nm"_s).text(), u"Ada"_s);
    EXPECT_EQ(testData->value(u"DLQjOK"_s).toDouble(), 1.0);
    EXPECT_TRUE(testData->value(u"bd"_s).isDateTime());
    EXPECT_EQ(testData->value(u"x"_s).text(), u"foobar"_s);
    // The score defaults to 1.0, which is greater than 0, so the outer IF returns the name from
    // the test data.
    EXPECT_TRUE(state.statusText().startsWith(u"= Ada"_s))
        << formulaInputStateUtf8(state.statusText());
}

TEST(FormulaInputState, CellsColourTextsAndNumbers)
{
    FormulaInputState state = loaded(uR"(CONCAT("a", 12))"_s);
    const auto &cells = state.cells();
    // One cell for each character of CONCAT("a", 12). Cells 7 to 9 are the quoted text with its
    // quotes, 10 the comma, 11 the blank and 12 the first digit.
    ASSERT_EQ(cells.size(), 15u);
    // Function names and punctuation have no colour; the quotes are coloured together with the
    // text they enclose.
    EXPECT_EQ(cells[0].color, std::nullopt);
    EXPECT_EQ(cells[7].color, CellColour::text);
    EXPECT_EQ(cells[9].color, CellColour::text);
    EXPECT_EQ(cells[10].color, std::nullopt);
    EXPECT_EQ(cells[12].color, CellColour::number);
    EXPECT_EQ(cells[11].text, u' ');
}

} // namespace
} // namespace plenwick
