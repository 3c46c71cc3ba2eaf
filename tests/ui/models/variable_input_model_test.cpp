/*
 * Covers the state behind the form that asks for pipeline variables before a run. Opening the
 * state reconciles the run settings with the pipeline's variables, the store calls write the typed
 * text, and savable tells whether the shown variables are acceptable. An own run keeps its values
 * in the settings' variables, while a shared run writes into the share's presets and asks only for
 * those the share lacks. A date also has a companion key, its id followed by "->wt", which holds
 * TRUE or FALSE.
 */
#include "ui/models/variable_input_model.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;

// One value judged against a variable of the given type, without any form state.
struct AcceptCase {
    const char *name;
    ColumnType type;
    // Without a value the variable was never given, which differs from an empty text: an empty
    // date is accepted, a missing one is not.
    std::optional<QString> value;
    bool acceptable;
};

void PrintTo(const AcceptCase &c, std::ostream *os)
{
    *os << c.name;
}

class VariableAcceptance : public testing::TestWithParam<AcceptCase> {};

TEST_P(VariableAcceptance, ByType)
{
    const TableColumn variable(u"v"_s, GetParam().type, u"v"_s);
    EXPECT_EQ(VariableInputState::acceptable(variable, GetParam().value), GetParam().acceptable);
}

// A number needs a full decimal with a point, so "1,5" and a lone "-" fail. A text must not be
// empty, while a date may be empty or a formula.
INSTANTIATE_TEST_SUITE_P(VariableInput, VariableAcceptance,
    testing::Values(AcceptCase { "number_negative_decimal", ColumnType::number, u"-12.5"_s, true },
        AcceptCase { "number_comma", ColumnType::number, u"1,5"_s, false },
        AcceptCase { "number_minus_only", ColumnType::number, u"-"_s, false },
        AcceptCase { "number_empty", ColumnType::number, u""_s, false },
        AcceptCase { "number_missing", ColumnType::number, std::nullopt, false },
        AcceptCase { "number_whole", ColumnType::number, u"42"_s, true },
        AcceptCase { "text_given", ColumnType::text, u"north"_s, true },
        AcceptCase { "text_empty", ColumnType::text, u""_s, false },
        AcceptCase { "text_missing", ColumnType::text, std::nullopt, false },
        AcceptCase { "date_empty", ColumnType::date, u""_s, true },
        AcceptCase { "date_formula", ColumnType::date, u"TODAY()"_s, true },
        AcceptCase { "date_missing", ColumnType::date, std::nullopt, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(VariableInput, AnOptionTheListNoLongerHoldsCountsAsNotGiven)
{
    TableColumn variable(u"region"_s, ColumnType::text, u"r"_s);
    // Once a variable has options, a text must be one of them: "west" is not empty and would
    // otherwise pass. An empty list counts as having no options.
    variable.options = QStringList { u"north"_s, u"south"_s };
    EXPECT_TRUE(VariableInputState::acceptable(variable, u"south"_s));
    EXPECT_FALSE(VariableInputState::acceptable(variable, u"west"_s));
    EXPECT_TRUE(VariableInputState::hasOptions(variable));
    variable.options = QStringList {};
    EXPECT_FALSE(VariableInputState::hasOptions(variable));
}

TEST(VariableInput, NumberFieldsPassDigitsPointCommaAndMinus)
{
    QString passed;
    // This filter looks at single characters only, so it lets a comma through although the
    // finished text "1,5" is not acceptable as a number.
    for (QChar c : u"a1.,-e 9+x"_s) {
        if (VariableInputState::isNumberCharacter(c))
            passed += c;
    }
    EXPECT_EQ(passed, u"1.,-9"_s);
}

// Builds a pipeline with just these variables; the id "d" gives a variable named "var d", so a
// mix-up of name and id would show.
PipelineDetail pipelineWith(std::initializer_list<std::pair<const char *, ColumnType>> variables)
{
    PipelineDetail detail;
    for (const auto &[id, type] : variables)
        detail.input.variables.push_back(std::make_shared<TableColumn>(
            u"var "_s + QString::fromUtf8(id), type, QString::fromUtf8(id)));
    return detail;
}

TEST(VariableInput, OpeningDropsDeletedVariablesAndTheirCompanions)
{
    auto config = std::make_shared<RuntimeConfig>();
    config->variables.set(u"gone"_s, u"DATE(1990,7,23)"_s);
    config->variables.set(u"gone->wt"_s, u"FALSE"_s);
    config->variables.set(u"d"_s, u"TODAY()"_s);
    config->variables.set(u"d->wt"_s, u"FALSE"_s);
    // The constructor does the cleaning: it removes "gone" together with "gone->wt", keeps "d" and
    // its companion, and adds the new "n" with an empty text.
    const VariableInputState state(
        pipelineWith({ { "d", ColumnType::date }, { "n", ColumnType::number } }), config);
    QStringList keys;
    for (const auto &[key, value] : config->variables)
        keys.append(key);
    EXPECT_EQ(keys, (QStringList { u"d"_s, u"d->wt"_s, u"n"_s }));
    EXPECT_EQ(*config->variables.find(u"n"_s), u""_s);
    // The companion gets no editor of its own.
    const auto entries = state.entries();
    // An ASSERT, since the entries are indexed right below.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, u"d"_s);
    EXPECT_EQ(entries[0].initialValue, u"TODAY()"_s);
    EXPECT_EQ(entries[1].variable->type, ColumnType::number);
    // The new number variable holds the empty text, which is no number.
    EXPECT_FALSE(state.savable());
}

TEST(VariableInput, OwnRunStoresIntoTheRunSettings)
{
    auto config = std::make_shared<RuntimeConfig>();
    VariableInputState state(
        pipelineWith({ { "d", ColumnType::date }, { "n", ColumnType::number } }), config);
    state.store(u"n"_s, u"1,5"_s);
    EXPECT_FALSE(state.savable());
    // This one store makes the form savable, although "d" has not been stored yet: an untouched
    // date in an own run is acceptable.
    state.store(u"n"_s, u"-12.5"_s);
    EXPECT_TRUE(state.savable());
    // The companion follows the form of the date: six arguments, with a time, give TRUE, and the
    // three-argument date stored next turns it back to FALSE.
    state.storeDate(u"d"_s, u"DATE(1990,7,23,13,22,59)"_s);
    EXPECT_EQ(*config->variables.find(u"d"_s), u"DATE(1990,7,23,13,22,59)"_s);
    EXPECT_EQ(*config->variables.find(u"d->wt"_s), u"TRUE"_s);
    state.storeDate(u"d"_s, u"DATE(1990,7,23)"_s);
    EXPECT_EQ(*config->variables.find(u"d->wt"_s), u"FALSE"_s);
}

TEST(VariableInput, SharedRunAsksOnlyForWhatTheShareLeavesOpen)
{
    auto config = std::make_shared<RuntimeConfig>();
    config->share = Share();
    // The key alone makes the variable preset, even with an empty text, so "t" is not asked for.
    config->share->variables["t"] = "";
    VariableInputState state(
        pipelineWith({ { "t", ColumnType::text }, { "n", ColumnType::number } }), config);
    ASSERT_EQ(state.entries().size(), 1u);
    EXPECT_EQ(state.entries()[0].key, u"n"_s);
    // The empty preset is used as the share gives it; only the shown variable is checked.
    EXPECT_FALSE(state.savable());
    state.store(u"n"_s, u"7"_s);
    EXPECT_TRUE(state.savable());
    // The answer goes into the share's presets, which hold plain strings, while the run's own
    // variable "n" keeps the empty text.
    EXPECT_EQ(config->share->variables["n"], "7");
    EXPECT_EQ(config->share->variables["t"], "");
    EXPECT_EQ(*config->variables.find(u"n"_s), u""_s);
}

TEST(VariableInput, SharedRunDateGoesIntoThePresetsWithItsFlag)
{
    auto config = std::make_shared<RuntimeConfig>();
    config->share = Share();
    VariableInputState state(pipelineWith({ { "d", ColumnType::date } }), config);
    // With no preset the date counts as missing and blocks saving, unlike an untouched date in an
    // own run.
    EXPECT_FALSE(state.savable());
    state.storeDate(u"d"_s, u"TODAY()"_s);
    EXPECT_TRUE(state.savable());
    EXPECT_EQ(presetText(*config->share, u"d->wt"_s), u"FALSE"_s);
}

} // namespace
} // namespace plenwick
