/*
 * Checks how the columns of a data file are matched to the columns of a pipeline before a run.
 * Constructing a ColumnMatcherState already does the matching: it completes and corrects the
 * column mapping in the RuntimeConfig it shares with the caller, and later setters change that
 * same mapping. The tests therefore inspect the config as well as the state. The static nextStep()
 * then decides from the pipeline's variables and the config where the user goes next.
 */
#include "ui/models/choice_labels.h"
#include "ui/models/column_matcher_model.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;

struct ColumnSpec {
    const char *id;
    const char *name;
    ColumnType type;
};

// A list of these instead of a map keeps the order of the entries, which the opening test compares
// too.
struct SavedMapping {
    const char *id;
    MapColumnConfig mapping;
};

struct OpeningCase {
    const char *name;
    std::vector<ColumnSpec> columns;
    QStringList headers;
    std::vector<SavedMapping> saved;
    std::vector<SavedMapping> expected; // the whole mapping after opening, in order
};

void PrintTo(const OpeningCase &c, std::ostream *os)
{
    *os << c.name;
}

PipelineDetail pipelineWith(const std::vector<ColumnSpec> &columns)
{
    PipelineDetail detail;
    for (const ColumnSpec &spec : columns)
        detail.input.columns.push_back(std::make_shared<TableColumn>(
            QString::fromUtf8(spec.name), spec.type, QString::fromUtf8(spec.id)));
    return detail;
}

// An index of -1 stands for no file column. Leaving out op means the mapping has no rule for
// invalid values, which is what text columns are expected to have.
MapColumnConfig mapped(bool enable, int64_t index, std::optional<InvalidOp> op = std::nullopt)
{
    MapColumnConfig mapping;
    mapping.enable = enable;
    mapping.fileIndex = index;
    mapping.invalidOp = op;
    return mapping;
}

class MatcherOpening : public testing::TestWithParam<OpeningCase> {};

TEST_P(MatcherOpening, PrefillsTheMapping)
{
    const OpeningCase &c = GetParam();
    auto config = std::make_shared<RuntimeConfig>();
    // Saved mappings must be in the config before the state is built, as the constructor is what
    // reconciles them with the columns and headers.
    for (const SavedMapping &saved : c.saved)
        config->mapColumnConfig.set(QString::fromUtf8(saved.id), saved.mapping);
    // Built for its effect on config alone; nothing is called on it afterwards.
    const ColumnMatcherState state(pipelineWith(c.columns), config, c.headers);
    std::vector<std::pair<QString, MapColumnConfig>> expected;
    for (const SavedMapping &e : c.expected)
        expected.emplace_back(QString::fromUtf8(e.id), e.mapping);
    EXPECT_EQ(config->mapColumnConfig.entries(), expected);
}

constexpr auto text = ColumnType::text;
constexpr auto number = ColumnType::number;
constexpr auto date = ColumnType::date;

// A column without a saved mapping is matched by name regardless of letter case, and the first hit
// wins: Track takes index 1 (TRACK), not 2. A saved mapping is kept even if a header would match
// better, but an index must lie inside the file: with five headers 4 stays and 5 becomes -1, while
// enable is left as it was. Mappings of columns the pipeline no longer has are removed. A rule
// that does not fit the column type is replaced by stop for numbers or stopD for dates, and
// cleared for text. New columns go after the saved ones, whatever their order in the pipeline.
INSTANTIATE_TEST_SUITE_P(ColumnMatcher, MatcherOpening,
    testing::Values(OpeningCase { "letter_case_first_header_wins", { { "a", "Track", text } },
                        { u"id"_s, u"TRACK"_s, u"track"_s }, {}, { { "a", mapped(true, 1) } } },
        OpeningCase { "no_header_matches", { { "a", "Track", number } }, { u"id"_s }, {},
            { { "a", mapped(false, -1, InvalidOp::stop) } } },
        OpeningCase { "saved_mapping_kept_even_disabled", { { "a", "track", text } },
            { u"track"_s, u"other"_s }, { { "a", mapped(false, 1) } },
            { { "a", mapped(false, 1) } } },
        OpeningCase { "index_past_the_file_dropped", { { "a", "x", text }, { "b", "y", text } },
            { u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s },
            { { "a", mapped(true, 5) }, { "b", mapped(true, 4) } },
            { { "a", mapped(true, -1) }, { "b", mapped(true, 4) } } },
        OpeningCase { "stale_mapping_removed", { { "a", "x", text } }, { u"x"_s },
            { { "gone", mapped(true, 0) }, { "a", mapped(true, 0) } },
            { { "a", mapped(true, 0) } } },
        OpeningCase { "foreign_rule_replaced", { { "n", "n", number }, { "d", "d", date } },
            { u"n"_s, u"d"_s },
            { { "n", mapped(true, 0, InvalidOp::skipD) },
                { "d", mapped(true, 1, InvalidOp::setZero) } },
            { { "n", mapped(true, 0, InvalidOp::stop) },
                { "d", mapped(true, 1, InvalidOp::stopD) } } },
        OpeningCase { "missing_rule_given", { { "d", "d", date } }, { u"d"_s },
            { { "d", mapped(true, 0) } }, { { "d", mapped(true, 0, InvalidOp::stopD) } } },
        OpeningCase { "fitting_rule_kept", { { "n", "n", number } }, { u"n"_s },
            { { "n", mapped(true, 0, InvalidOp::setZero) } },
            { { "n", mapped(true, 0, InvalidOp::setZero) } } },
        OpeningCase { "text_rule_cleared", { { "t", "t", text } }, { u"t"_s },
            { { "t", mapped(true, 0, InvalidOp::skip) } }, { { "t", mapped(true, 0) } } },
        OpeningCase { "new_columns_after_saved", { { "a", "x", text }, { "b", "y", date } },
            { u"y"_s, u"x"_s }, { { "b", mapped(false, -1, InvalidOp::skipD) } },
            { { "b", mapped(false, -1, InvalidOp::skipD) }, { "a", mapped(true, 1) } } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ColumnMatcher, RulesPerType)
{
    EXPECT_TRUE(invalidOpsFor(ColumnType::text).empty());
    // The order matters as well as the content: stop comes first here and stopD first for dates,
    // the same rules the opening cases expect as defaults.
    EXPECT_EQ(invalidOpsFor(ColumnType::number),
        (std::vector {
            InvalidOp::stop, InvalidOp::skip, InvalidOp::setEmpty, InvalidOp::setZero }));
    EXPECT_EQ(invalidOpsFor(ColumnType::date),
        (std::vector { InvalidOp::stopD, InvalidOp::skipD, InvalidOp::setEmptyD }));
    QStringList labels;
    for (InvalidOp op : invalidOpsFor(ColumnType::number))
        labels.append(QStringView(invalidOpInfo(op).label).toString());
    EXPECT_EQ(labels,
        (QStringList { u"Stop execution"_s, u"Skip row"_s, u"Set to empty"_s, u"Set to 0"_s }));
}

TEST(ColumnMatcher, FileColumnsAreNumberedAndAnEmptyHeaderIsNamedByItsIndex)
{
    // The state shares this config, which lets the last check read a change made through the
    // state.
    auto config = std::make_shared<RuntimeConfig>();
    ColumnMatcherState state(pipelineWith({ { "a", "x", text } }), config,
        { u"first"_s, u"second"_s, u"third"_s, u""_s });
    // Ids are the zero-based header positions as text, so the fourth header has id "3", and its
    // empty name is filled in as "Column 3" from that same index.
    const ColumnList columns = state.fileColumns();
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(columns[0]->id, u"0"_s);
    EXPECT_EQ(columns[3]->id, u"3"_s);
    EXPECT_EQ(columns[3]->name, u"Column 3"_s);
    EXPECT_EQ(columns[1]->type, ColumnType::text);
    // No header is called x, so the column opens without a file column and there is nothing to
    // preview.
    EXPECT_FALSE(state.previewEnabled(u"a"_s));
    EXPECT_FALSE(state.selectedFileColumn(u"a"_s));
    state.setFileColumn(u"a"_s, u"3"_s);
    EXPECT_TRUE(state.previewEnabled(u"a"_s));
    EXPECT_EQ(state.selectedFileColumn(u"a"_s)->name, u"Column 3"_s);
    // There are four file columns, so id "9" matches none and the index falls back to -1 instead
    // of pointing past the file.
    state.setFileColumn(u"a"_s, u"9"_s);
    EXPECT_EQ(state.mapping(u"a"_s).fileIndex, -1);
    state.setEnable(u"a"_s, true);
    state.setInvalidOp(u"a"_s, InvalidOp::skip);
    EXPECT_TRUE(config->mapColumnConfig.find(u"a"_s)->enable);
}

struct NextCase {
    const char *name;
    QStringList variables;
    std::optional<QStringList> presets; // none: an own run
    bool isTest;
    MatcherNextStep step;
};

void PrintTo(const NextCase &c, std::ostream *os)
{
    *os << c.name;
}

class MatcherNext : public testing::TestWithParam<NextCase> {};

TEST_P(MatcherNext, LeadsOnByTheProvidedVariables)
{
    const NextCase &c = GetParam();
    PipelineDetail detail;
    for (const QString &id : c.variables)
        detail.input.variables.push_back(std::make_shared<TableColumn>(id, ColumnType::text, id));
    RuntimeConfig config;
    config.isTest = c.isTest;
    if (c.presets) {
        // share needs a value before its variables can be filled. An empty preset list still makes
        // a shared run, unlike having no presets.
        config.share = Share();
        for (const QString &id : *c.presets)
            config.share->variables[id.toStdString()] = "";
    }
    EXPECT_EQ(ColumnMatcherState::nextStep(detail, config), c.step);
}

// Variables lead to the input step unless a share presets all of them: with v and w needed,
// presetting v alone still asks. A stage test without variables ends in markTestReady, where an
// ordinary run opens the run dialog.
INSTANTIATE_TEST_SUITE_P(ColumnMatcher, MatcherNext,
    testing::Values(
        NextCase { "no_variables", {}, std::nullopt, false, MatcherNextStep::runDialog },
        NextCase { "variables", { u"v"_s }, std::nullopt, false, MatcherNextStep::variableInput },
        NextCase { "stage_test", {}, std::nullopt, true, MatcherNextStep::markTestReady },
        NextCase { "shared_all_preset", { u"v"_s, u"w"_s }, QStringList { u"v"_s, u"w"_s }, false,
            MatcherNextStep::runDialog },
        NextCase { "shared_one_missing", { u"v"_s, u"w"_s }, QStringList { u"v"_s }, false,
            MatcherNextStep::variableInput },
        NextCase { "shared_no_variables", {}, QStringList {}, false, MatcherNextStep::runDialog }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
