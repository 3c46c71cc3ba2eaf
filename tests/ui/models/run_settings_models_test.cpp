/*
 * Checks the logic behind setting up a pipeline run: reading numbers typed as text, the loader
 * settings, the action tiles and the choice of the first page. The two loader models write into a
 * RuntimeConfig they share with the test, so text goes in through a setter and the result is read
 * from the config or back from the model. The routing functions take plain values and return an
 * enum, so they need no window. Tables of named cases drive the parameterised suites, while single
 * tests follow sequences in which an earlier call affects a later one.
 */
#include "ui/models/empty_loader_model.h"
#include "ui/models/file_loader_model.h"
#include "ui/models/pipeline_actions_model.h"
#include "ui/models/run_route.h"
#include "ui/models/whole_number.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;

// The name becomes the suffix of the generated test, so it must be unique in its table and hold
// only letters, digits and underscores. A value of nullopt means the text must be refused.
struct NumberCase {
    const char *name;
    const char *text;
    std::optional<int64_t> value;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NumberCase. Without it a failure would print the raw bytes of the case.
void PrintTo(const NumberCase &c, std::ostream *os)
{
    *os << c.name;
}

class WholeNumbers : public testing::TestWithParam<NumberCase> {};

TEST_P(WholeNumbers, DigitsThatFitSixtyFourBits)
{
    EXPECT_EQ(readWholeNumber(QString::fromUtf8(GetParam().text)), GetParam().value);
}

// The limits sit on both sides of INT64_MAX: 9223372036854775807 is read, and one more gives
// nullopt instead of wrapping. Signs, spaces and fractions are refused even when the number would
// fit, and so is U+0665, which Unicode counts as a digit but which is not one of 0 to 9.
INSTANTIATE_TEST_SUITE_P(Models, WholeNumbers,
    testing::Values(NumberCase { "empty", "", std::nullopt }, NumberCase { "zero", "0", 0 },
        NumberCase { "leading_zeros", "007", 7 }, NumberCase { "plain", "250", 250 },
        NumberCase { "largest", "9223372036854775807", INT64_MAX },
        NumberCase { "one_beyond", "9223372036854775808", std::nullopt },
        NumberCase { "twenty_digits", "99999999999999999999", std::nullopt },
        NumberCase { "minus", "-5", std::nullopt }, NumberCase { "plus", "+5", std::nullopt },
        NumberCase { "space", " 5", std::nullopt }, NumberCase { "fraction", "1.5", std::nullopt },
        NumberCase { "arabic_indic", "\u0665", std::nullopt }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FileLoaderModel, SkipsFallBackToZeroAndTheLimitToAHundred)
{
    // The test keeps its own reference to the config, so it sees what the setters write without
    // asking the model.
    auto config = std::make_shared<RuntimeConfig>();
    FileLoaderModel model(config);
    model.setSkipRowsText(u"3"_s);
    model.setSkipColumnsText(u"2"_s);
    EXPECT_EQ(config->loadConfig.skipRows, 3);
    EXPECT_EQ(config->loadConfig.skipColumns, 2);
    // Empty text and a number too large for 64 bits both lead to 0. The earlier 3 and 2 must not
    // survive, or the run would skip rows that the field no longer shows.
    model.setSkipRowsText(u""_s);
    model.setSkipColumnsText(u"99999999999999999999"_s);
    EXPECT_EQ(model.skipRowsText(), u"0"_s);
    EXPECT_EQ(model.skipColumnsText(), u"0"_s);

    // The limit is an optional in the config: off means no value, and switching it on writes 100
    // at once, before any text is entered.
    EXPECT_FALSE(model.limitOn());
    model.setLimitOn(true);
    EXPECT_EQ(config->limit, 100);
    model.setLimitText(u"25"_s);
    EXPECT_EQ(model.limitText(), u"25"_s);
    model.setLimitText(u""_s);
    EXPECT_EQ(config->limit, 100);
    // Switching off drops the 7 for good. Switching on again starts from 100, not from the last
    // number entered.
    model.setLimitText(u"7"_s);
    model.setLimitOn(false);
    EXPECT_FALSE(config->limit.has_value());
    model.setLimitOn(true);
    EXPECT_EQ(config->limit, 100);
}

// In stored, nullopt leaves the config without a sheet name; in chosen, it means that no sheet may
// be set afterwards. The offered flag is the expected answer to whether the user gets a choice.
struct RunSettingsModelsSheetCase {
    const char *name;
    std::optional<const char *> stored;
    QStringList sheets;
    std::optional<const char *> chosen;
    bool offered;
};

void PrintTo(const RunSettingsModelsSheetCase &c, std::ostream *os)
{
    *os << c.name;
}

class SheetChoice : public testing::TestWithParam<RunSettingsModelsSheetCase> {};

TEST_P(SheetChoice, AStoredSheetThatIsGoneBecomesTheFirst)
{
    auto config = std::make_shared<RuntimeConfig>();
    if (GetParam().stored)
        config->loadConfig.sheetName = QString::fromUtf8(*GetParam().stored);
    // The stored name is in the config before resolveSheet runs, because that call compares it
    // with the sheets of the workbook and overwrites it if it is not among them.
    FileLoaderModel model(config);
    model.resolveSheet(GetParam().sheets);
    std::optional<QString> expected;
    if (GetParam().chosen)
        expected = QString::fromUtf8(*GetParam().chosen);
    EXPECT_EQ(config->loadConfig.sheetName, expected);
    EXPECT_EQ(FileLoaderModel::offersSheetChoice(GetParam().sheets), GetParam().offered);
}

// Names are compared with case, so a stored "b" does not match "B" and falls back to "A". A single
// sheet is still written to the config although no choice is offered, and an empty list leaves the
// name unset.
INSTANTIATE_TEST_SUITE_P(Models, SheetChoice,
    testing::Values(
        RunSettingsModelsSheetCase { "none_stored", std::nullopt, { u"A"_s, u"B"_s }, "A", true },
        RunSettingsModelsSheetCase { "kept", "B", { u"A"_s, u"B"_s }, "B", true },
        RunSettingsModelsSheetCase { "gone", "Old", { u"A"_s, u"B"_s }, "A", true },
        RunSettingsModelsSheetCase { "case_differs", "b", { u"A"_s, u"B"_s }, "A", true },
        RunSettingsModelsSheetCase { "single_sheet", std::nullopt, { u"Only"_s }, "Only", false },
        RunSettingsModelsSheetCase { "no_workbook", std::nullopt, {}, std::nullopt, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EmptyLoaderModel, RowCountFallsBackToAHundred)
{
    auto config = std::make_shared<RuntimeConfig>();
    EmptyLoaderModel model(config);
    model.setRowCountText(u"12"_s);
    EXPECT_EQ(config->loadConfig.rowCount, 12);
    model.setRowCountText(u""_s);
    EXPECT_EQ(model.rowCountText(), u"100"_s);
    // Too many digits fall back to the default of 100, just as empty text does, so the config is
    // never left holding a cut-off number here.
    model.setRowCountText(u"99999999999999999999"_s);
    EXPECT_EQ(config->loadConfig.rowCount, 100);
    // 9999999999 is beyond the 32-bit range, so this fails if rowCount is narrowed to a 32-bit
    // type anywhere on the way.
    model.setRowCountText(u"9999999999"_s);
    EXPECT_EQ(config->loadConfig.rowCount, 9999999999);
}

// Builds a detail whose input variables differ only in their ids; name and type are the same for
// all. An empty list gives a pipeline without variables.
PipelineDetail withVariables(std::initializer_list<QString> ids)
{
    PipelineDetail detail;
    for (const QString &id : ids)
        detail.input.variables.push_back(
            std::make_shared<TableColumn>(u"v"_s, ColumnType::text, id));
    return detail;
}

TEST(EmptyLoaderModel, NextLeadsToVariablesThenTestOrDialog)
{
    RuntimeConfig config;
    EXPECT_EQ(EmptyLoaderModel::nextStep(withVariables({}), config), EmptyNextStep::runDialog);
    EXPECT_EQ(EmptyLoaderModel::nextStep(withVariables({ u"v1"_s }), config),
        EmptyNextStep::variableInput);
    // The test flag changes the outcome for a pipeline without variables: the same input that led
    // to runDialog now leads to markTestReady.
    config.isTest = true;
    EXPECT_EQ(EmptyLoaderModel::nextStep(withVariables({}), config), EmptyNextStep::markTestReady);
    config.isTest = false;
    // A preset value for v1 does not skip the variable page here. This differs from
    // sharedRunStart, where presets that cover all variables lead straight to the dialog.
    config.share = Share {};
    config.share->variables = Json { { "v1", "x" } };
    EXPECT_EQ(EmptyLoaderModel::nextStep(withVariables({ u"v1"_s }), config),
        EmptyNextStep::variableInput);
}

TEST(RunSettingsSaving, NotInStageTestsNorSharedRuns)
{
    RuntimeConfig own;
    EXPECT_TRUE(savesRunSettings(own));
    RuntimeConfig test;
    test.isTest = true;
    EXPECT_FALSE(savesRunSettings(test));
    // A default Share is enough to stop saving: what counts is that the optional is set, not what
    // the share contains.
    RuntimeConfig shared;
    shared.share = Share {};
    EXPECT_FALSE(savesRunSettings(shared));
}

// The two inputs are valid and signedIn; runEnabled and shareText are the results expected from
// them.
struct TilesCase {
    const char *name;
    bool valid;
    bool signedIn;
    bool runEnabled;
    const char *shareText;
};

void PrintTo(const TilesCase &c, std::ostream *os)
{
    *os << c.name;
}

class ActionTiles : public testing::TestWithParam<TilesCase> {};

TEST_P(ActionTiles, FiveInOrderWithTheirRules)
{
    const auto tiles
        = pipelineActionTiles({ .valid = GetParam().valid, .signedIn = GetParam().signedIn });
    // This must be an ASSERT, since the loop and the fixed indexes up to 4 would otherwise read
    // outside the tiles or the key list.
    ASSERT_EQ(tiles.size(), 5u);
    const QStringList keys = { u"run_button"_s, u"edit_button"_s, u"rename_button"_s,
        u"share_button"_s, u"delete_button"_s };
    const QStringList icons = { u"play"_s, u"edit"_s, u"title"_s, u"share"_s, u"delete"_s };
    for (size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(tiles[i].key, keys[qsizetype(i)]);
        EXPECT_EQ(tiles[i].icon, icons[qsizetype(i)]);
    }
    EXPECT_EQ(tiles[0].text, u"Run"_s);
    EXPECT_EQ(tiles[0].enabled, GetParam().runEnabled);
    EXPECT_EQ(tiles[0].look, GetParam().runEnabled ? TileLook::normal : TileLook::muted);
    EXPECT_EQ(tiles[1].text, u"Edit"_s);
    EXPECT_EQ(tiles[2].text, u"Rename"_s);
    // Edit, Rename and Delete stay enabled in all four cases, so an invalid pipeline can still be
    // repaired or removed by a signed-out user.
    EXPECT_TRUE(tiles[1].enabled && tiles[2].enabled && tiles[4].enabled);
    EXPECT_EQ(tiles[3].text, QString::fromUtf8(GetParam().shareText));
    EXPECT_EQ(tiles[3].enabled, GetParam().signedIn);
    EXPECT_EQ(tiles[3].look, GetParam().signedIn ? TileLook::normal : TileLook::muted);
    EXPECT_EQ(tiles[4].text, u"Delete"_s);
    EXPECT_EQ(tiles[4].look, TileLook::danger);
}

// All four combinations of the two inputs are listed, which shows that Run depends on validity
// alone and Share on sign-in alone.
INSTANTIATE_TEST_SUITE_P(Models, ActionTiles,
    testing::Values(TilesCase { "valid_signed_in", true, true, true, "Share" },
        TilesCase { "valid_signed_out", true, false, true, "Share (login required)" },
        TilesCase { "invalid_signed_in", false, true, false, "Share" },
        TilesCase { "invalid_signed_out", false, false, false, "Share (login required)" }),
    [](const auto &info) { return std::string(info.param.name); });

// The preset list holds the variable ids the share already fills. Without withShare, the input
// type and the presets are ignored by the test.
struct SharedRunCase {
    const char *name;
    bool withShare;
    ShareInputType inputType;
    bool emptyTable;
    QStringList variables;
    QStringList preset;
    RunStart start;
};

void PrintTo(const SharedRunCase &c, std::ostream *os)
{
    *os << c.name;
}

class SharedRuns : public testing::TestWithParam<SharedRunCase> {};

TEST_P(SharedRuns, FirstPageByInputType)
{
    PipelineDetail detail;
    for (const QString &id : GetParam().variables)
        detail.input.variables.push_back(
            std::make_shared<TableColumn>(u"v"_s, ColumnType::text, id));
    RuntimeConfig config;
    if (GetParam().withShare) {
        Share share;
        share.inputType = GetParam().inputType;
        for (const QString &id : GetParam().preset)
            share.variables[id.toStdString()] = "x";
        // Assigning copies the share into the config, so the presets have to be filled in before
        // this line.
        config.share = share;
    }
    EXPECT_EQ(sharedRunStart(detail, config, GetParam().emptyTable), GetParam().start);
}

// For an empty table the input type decides: emptyFix with variables a and b goes to runDialog if
// both are preset, but to variableInput if only a is, because b is still open. For a table that is
// loaded from a file, the three input types all lead to fileLoader. Without a share, or with a
// file share on an empty table, nothing starts.
INSTANTIATE_TEST_SUITE_P(Models, SharedRuns,
    testing::Values(
        SharedRunCase { "no_share", false, ShareInputType::empty, true, {}, {}, RunStart::nothing },
        SharedRunCase {
            "no_share_file", false, ShareInputType::file, false, {}, {}, RunStart::nothing },
        SharedRunCase {
            "empty_asks_rows", true, ShareInputType::empty, true, {}, {}, RunStart::emptyLoader },
        SharedRunCase { "empty_fix_all_preset", true, ShareInputType::emptyFix, true,
            { u"a"_s, u"b"_s }, { u"a"_s, u"b"_s }, RunStart::runDialog },
        SharedRunCase { "empty_fix_no_variables", true, ShareInputType::emptyFix, true, {}, {},
            RunStart::runDialog },
        SharedRunCase { "empty_fix_one_open", true, ShareInputType::emptyFix, true,
            { u"a"_s, u"b"_s }, { u"a"_s }, RunStart::variableInput },
        SharedRunCase {
            "file_share_empty_table", true, ShareInputType::file, true, {}, {}, RunStart::nothing },
        SharedRunCase {
            "file_loaded_file", true, ShareInputType::file, false, {}, {}, RunStart::fileLoader },
        SharedRunCase {
            "file_loaded_empty", true, ShareInputType::empty, false, {}, {}, RunStart::fileLoader },
        SharedRunCase { "file_loaded_empty_fix", true, ShareInputType::emptyFix, false, {}, {},
            RunStart::fileLoader }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RunRoute, OwnRunsByTableKind)
{
    // The argument says whether the pipeline takes an empty table, as the last argument of
    // sharedRunStart does.
    EXPECT_EQ(ownRunStart(true), RunStart::emptyLoader);
    EXPECT_EQ(ownRunStart(false), RunStart::fileLoader);
}

TEST(RunRoute, FileKindIsTheTextAfterTheLastDot)
{
    EXPECT_EQ(fileKindOf(u"tracks.csv"_s), u"csv"_s);
    EXPECT_EQ(fileKindOf(u"a.b.xlsx"_s), u"xlsx"_s);
    EXPECT_EQ(fileKindOf(u"SHOUT.CSV"_s), u"CSV"_s);
    // A trailing dot gives an empty kind, while a name without a dot gives nullopt. Callers can
    // tell the two apart, and the case of the letters is kept.
    EXPECT_EQ(fileKindOf(u"trailing."_s), u""_s);
    EXPECT_EQ(fileKindOf(u"README"_s), std::nullopt);
    EXPECT_EQ(fileKindOf(u""_s), std::nullopt);
}

} // namespace
} // namespace plenwick
