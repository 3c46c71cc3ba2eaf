/*
 * Drives the sheet that edits one filter condition through lists of user steps and compares the
 * state the sheet then shows. Each case starts from a fresh FilterLeafModel over the same context,
 * applies its steps in order and checks the stored leaf together with the visible controls, the
 * error text and whether it can be saved. The order of steps matters, because choosing a column or
 * switching to a variable can reset what was entered before. Two further tests look at finished(),
 * which yields the condition to store, and one of them runs that condition as a real filter.
 */
#include "pipeline/stages/filter_config.h"
#include "pipeline/stages/stage_table.h"
#include "ui/models/filter_leaf_model.h"

#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using Form = FilterLeafModel::ValueForm;

// The name is the id with a suffix, so code that mixes up the two finds no match and a test fails.
ColumnPtr column(const QString &id, ColumnType type)
{
    return std::make_shared<TableColumn>(id + u"_name"_s, type, id);
}

// Two text columns, two number columns, a date column; a variable of each type.
StageContext context()
{
    // Some tests pick columns by position: 0 is the text column t, 2 the number column n and 4 the
    // date column d. Keep this order when adding columns.
    return StageContext({ column(u"t"_s, ColumnType::text), column(u"t2"_s, ColumnType::text),
                            column(u"n"_s, ColumnType::number), column(u"n2"_s, ColumnType::number),
                            column(u"d"_s, ColumnType::date) },
        false, nullptr,
        { column(u"vt"_s, ColumnType::text), column(u"vn"_s, ColumnType::number),
            column(u"vd"_s, ColumnType::date) });
}

// One step of the leaf sheet and what the sheet shows after it.
struct Step {
    // The kind decides which of the other members is read; the rest keep their defaults and have
    // no effect.
    enum Kind { pickColumn, pickOperator, useVar, caseSensitive, value } kind;
    QString text; // a column id or a value
    Operator op = Operator::textEqual;
    bool on = false;
};

// Here useVar is the flag stored in the leaf, while useVarSwitch, caseSwitch and patternNote say
// whether a control is visible. The cases fill the members by position, so their order must not
// change.
struct Shown {
    Operator op;
    QString value;
    bool useVar;
    Form form;
    bool useVarSwitch;
    bool caseSwitch;
    bool patternNote;
    QString error;
    bool savable;
};

struct SheetCase {
    const char *name;
    std::vector<Step> steps;
    Shown shown;
};

class LeafSheetSteps : public testing::TestWithParam<SheetCase> {};

TEST_P(LeafSheetSteps, ShowTheControlsAndKeepTheRules)
{
    FilterLeafModel model(FilterCondition(false), context());
    for (const Step &step : GetParam().steps) {
        switch (step.kind) {
        case Step::pickColumn:
            // Steps name a column by id, and the model is given the column object from its own
            // context. An id that matches nothing would leave the model as it was.
            for (const ColumnPtr &c : model.ctx().columns) {
                if (c->id == step.text)
                    model.chooseColumn(c);
            }
            break;
        case Step::pickOperator:
            model.chooseOperator(step.op);
            break;
        case Step::useVar:
            model.setUseVar(step.on);
            break;
        case Step::caseSensitive:
            model.setCaseSensitive(step.on);
            break;
        case Step::value:
            model.setValue(step.text);
            break;
        }
    }
    const Shown &shown = GetParam().shown;
    // Only the state after the last step is compared, so a case about an intermediate state needs
    // its own shorter list of steps.
    EXPECT_EQ(model.leaf().operator_, shown.op);
    EXPECT_EQ(model.leaf().value, shown.value);
    EXPECT_EQ(model.leaf().useVar, shown.useVar);
    EXPECT_EQ(model.valueForm(), shown.form);
    EXPECT_EQ(model.showsUseVar(), shown.useVarSwitch);
    EXPECT_EQ(model.showsCaseSensitive(), shown.caseSwitch);
    EXPECT_EQ(model.showsPatternNote(), shown.patternNote);
    EXPECT_EQ(model.valueError(), shown.error);
    EXPECT_EQ(model.savable(), shown.savable);
}

// Short names for the expected errors in the table below. A case without an error writes {}, an
// empty QString.
const QString empty = FilterLeafModel::emptyValueError;
const QString notNumber = FilterLeafModel::numberError;

Step pick(const char *id)
{
    return { Step::pickColumn, QString::fromLatin1(id) };
}
Step type(const char *text)
{
    return { Step::value, QString::fromUtf8(text) };
}
Step op(Operator op)
{
    return { Step::pickOperator, {}, op };
}
// The operator is passed only to reach the fourth member by position; a useVar step does not read
// it.
Step var(bool on)
{
    return { Step::useVar, {}, Operator::textEqual, on };
}

// Error text and savability are separate: a date or variable still to be chosen shows no error,
// yet cannot be saved. In useVarOffClearsValue the value "vn" is a variable id, so switching back
// clears it and the empty-value error returns. Between t and t2 the type stays text and "ab"
// survives, while going from t to n resets operator and value. Refused numbers such as "1,5"
// remain in the leaf as typed, and " 7 " is accepted with its blanks kept.
INSTANTIATE_TEST_SUITE_P(FilterLeaf, LeafSheetSteps,
    testing::Values(
        SheetCase { "noColumn", {},
            { Operator::textEqual, u""_s, false, Form::none, false, false, false, {}, false } },
        SheetCase { "firstTextColumn", { pick("t") },
            { Operator::textContains, u""_s, false, Form::text, true, true, false, empty, false } },
        SheetCase { "firstNumberColumnErrsBeforeAKeystroke", { pick("n") },
            { Operator::numEq, u""_s, false, Form::number, true, false, false, empty, false } },
        SheetCase { "firstDateColumn", { pick("d") },
            { Operator::dateIs, u""_s, false, Form::date, true, false, false, {}, false } },
        SheetCase { "sameTypeKeepsOperatorAndValue",
            { pick("t"), op(Operator::textEndsWith), type("ab"), pick("t2") },
            { Operator::textEndsWith, u"ab"_s, false, Form::text, true, true, false, {}, true } },
        SheetCase { "otherTypeResets",
            { pick("t"), op(Operator::textEndsWith), type("ab"), pick("n") },
            { Operator::numEq, u""_s, false, Form::number, true, false, false, empty, false } },
        SheetCase { "useVarOnClearsValue", { pick("n"), type("5"), var(true) },
            { Operator::numEq, u""_s, true, Form::variable, true, false, false, {}, false } },
        SheetCase { "useVarOffClearsValue", { pick("n"), var(true), type("vn"), var(false) },
            { Operator::numEq, u""_s, false, Form::number, true, false, false, empty, false } },
        SheetCase { "variableChosen", { pick("n"), var(true), type("vn") },
            { Operator::numEq, u"vn"_s, true, Form::variable, true, false, false, {}, true } },
        SheetCase { "blankTestHidesSwitchesAndValue", { pick("t"), op(Operator::isBlank) },
            { Operator::isBlank, u""_s, false, Form::none, false, false, false, {}, true } },
        SheetCase { "patternNote", { pick("t"), op(Operator::textPatternMatch), type("^a") },
            { Operator::textPatternMatch, u"^a"_s, false, Form::text, true, true, true, {},
                true } },
        SheetCase { "patternNotMatchNote", { pick("t"), op(Operator::textPatternNotMatch) },
            { Operator::textPatternNotMatch, u""_s, false, Form::text, true, true, true, empty,
                false } },
        SheetCase { "decimalCommaRefused", { pick("n"), type("1,5") },
            { Operator::numEq, u"1,5"_s, false, Form::number, true, false, false, notNumber,
                false } },
        SheetCase { "negativeDecimalTaken", { pick("n"), op(Operator::numLt), type("-0.5") },
            { Operator::numLt, u"-0.5"_s, false, Form::number, true, false, false, {}, true } },
        SheetCase { "minusAloneRefused", { pick("n"), type("-") },
            { Operator::numEq, u"-"_s, false, Form::number, true, false, false, notNumber,
                false } },
        SheetCase { "blanksAroundTaken", { pick("n"), type(" 7 ") },
            { Operator::numEq, u" 7 "_s, false, Form::number, true, false, false, {}, true } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FilterLeaf, TheVariableListHoldsOnlyTheColumnsType)
{
    FilterLeafModel model(FilterCondition(false), context());
    model.chooseColumn(model.ctx().columns[2]);
    model.setUseVar(true);
    // Stops the test here if the list is empty, since the next line reads its first element.
    ASSERT_EQ(model.variables().size(), 1u);
    EXPECT_EQ(model.variables()[0]->id, u"vn"_s);
    // The variable switch is not set again: the list follows the type of the chosen column, from
    // vn for a number to vd for a date.
    model.chooseColumn(model.ctx().columns[4]);
    ASSERT_EQ(model.variables().size(), 1u);
    EXPECT_EQ(model.variables()[0]->id, u"vd"_s);
}

TEST(FilterLeaf, AHiddenCaseSwitchIsStoredOnSoANumberTestKeepsItsRow)
{
    FilterLeafModel model(FilterCondition(false), context());
    model.chooseColumn(model.ctx().columns[0]);
    // The switch is turned off while a text column shows it. The number column chosen next hides
    // the switch but does not reset the flag.
    model.setCaseSensitive(false);
    model.chooseColumn(model.ctx().columns[2]);
    model.chooseOperator(Operator::numEq);
    model.setValue(u"5"_s);
    EXPECT_FALSE(model.leaf().caseSensitive) << "the sheet keeps the choice until Save";
    // finished() returns a corrected copy: the flag is on in the saved condition while the leaf in
    // the model still holds false.
    const FilterCondition saved = model.finished();
    EXPECT_TRUE(saved.caseSensitive);

    FilterConfig config;
    config.condition.conditions.push_back(saved);
    // One number column with 4, 5 and 6. The condition holds the typed text "5", so the run also
    // shows that this text matches the integer 5.
    RuntimeContext ctx = stage_table::table({ { u"n"_s, ColumnType::number } },
        stage_table::cells({ Value(int64_t(4)), Value(int64_t(5)), Value(int64_t(6)) }));
    // The filter changes the context in place, so the column read afterwards holds only the rows
    // that passed.
    stage_table::execute(config, ctx);
    EXPECT_TRUE(stage_table::sameValues(stage_table::column(ctx), { Value(int64_t(5)) }))
        << stage_table::describe(stage_table::column(ctx)).toStdString();
}

// The counterpart of the test above: with a text column the switch is visible, so finished() must
// not turn the flag back on.
TEST(FilterLeaf, AShownCaseSwitchKeepsTheUsersChoice)
{
    FilterLeafModel model(FilterCondition(false), context());
    model.chooseColumn(model.ctx().columns[0]);
    model.setCaseSensitive(false);
    model.setValue(u"ab"_s);
    EXPECT_FALSE(model.finished().caseSensitive);
}

} // namespace
} // namespace plenwick
