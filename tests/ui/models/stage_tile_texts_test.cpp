/*
 * Checks the short texts that describe filters, sort keys, aggregations and group columns on stage
 * tiles. Each function looks up ids in a StageContext and returns a TileText with a title, a
 * detail line and two flags. The cases pair valid settings with broken ones, because a tile must
 * still say something useful when a column or variable is gone.
 */
#include "pipeline/stages/filter_test_support.h"
#include "ui/models/stage_tile_texts.h"

#include <gtest/gtest.h>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using filter_test::groupOf;
using filter_test::leaf;

// Takes the id first, while TableColumn takes it last. Swapping them would compile, as both are
// strings.
ColumnPtr stageTileTextsColumn(const QString &id, const QString &name, ColumnType type)
{
    return std::make_shared<TableColumn>(name, type, id);
}

// The ids differ from the display names, so a tile that showed an id instead of a name would fail.
// There is one column for each type that the cases need.
StageContext stageTileTextsContext()
{
    return StageContext({ stageTileTextsColumn(u"t"_s, u"Title"_s, ColumnType::text),
                            stageTileTextsColumn(u"p"_s, u"Price"_s, ColumnType::number),
                            stageTileTextsColumn(u"d"_s, u"Day"_s, ColumnType::date) },
        false, nullptr, { stageTileTextsColumn(u"v"_s, u"region"_s, ColumnType::text) });
}

// In the expected tile, the first flag is set when the title's column is missing and the second
// when the condition is invalid.
struct LeafCase {
    const char *name;
    FilterCondition leaf;
    TileText tile;
};

class FilterLeafTiles : public testing::TestWithParam<LeafCase> {};

TEST_P(FilterLeafTiles, SayWhatTheLeafTests)
{
    EXPECT_EQ(filterLeafTile(GetParam().leaf, stageTileTextsContext()), GetParam().tile);
}

// A missing variable leaves the title intact and sets only the second flag; a missing column sets
// both, since without a type no operator can be valid. A bad value such as "1,5" is still shown as
// entered but marked. The two trailing true arguments make the value an id to look up, so "v"
// appears as "region".
INSTANTIATE_TEST_SUITE_P(Tiles, FilterLeafTiles,
    testing::Values(LeafCase { "text", leaf(u"t"_s, Operator::textContains, u"ab"_s),
                        { u"Title"_s, u"contains ab"_s } },
        LeafCase {
            "number", leaf(u"p"_s, Operator::numLt, u"-0.5"_s), { u"Price"_s, u"< -0.5"_s } },
        LeafCase { "date", leaf(u"d"_s, Operator::dateIsBefore, u"TODAY()"_s),
            { u"Day"_s, u"is before TODAY()"_s } },
        LeafCase { "variable", leaf(u"t"_s, Operator::textEqual, u"v"_s, true, true),
            { u"Title"_s, u"is region"_s } },
        LeafCase { "missingVariable", leaf(u"t"_s, Operator::textEqual, u"gone"_s, true, true),
            { u"Title"_s, u"is Column not found"_s, false, true } },
        LeafCase { "missingColumn", leaf(u"gone"_s, Operator::textEqual, u"a"_s),
            { u"Column not found"_s, u"Invalid operator"_s, true, true } },
        LeafCase { "operatorOfAnotherType", leaf(u"p"_s, Operator::textEqual, u"a"_s),
            { u"Price"_s, u"Invalid operator"_s, false, true } },
        LeafCase { "onlyTheValueIsWrong", leaf(u"p"_s, Operator::numEq, u"1,5"_s),
            { u"Price"_s, u"= 1,5"_s, false, true } },
        LeafCase { "emptyValue", leaf(u"t"_s, Operator::textEqual, u""_s),
            { u"Title"_s, u"is "_s, false, true } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Tiles, SortKeysNameTheDirectionOfTheColumnsType)
{
    const StageContext ctx = stageTileTextsContext();
    // The flag next to the id means ascending. Text columns are described with letters, numbers
    // and dates with digits.
    EXPECT_EQ(sortKeyTile({ u"t"_s, true }, ctx), (TileText { u"Title"_s, u"A -> Z"_s }));
    EXPECT_EQ(sortKeyTile({ u"t"_s, false }, ctx), (TileText { u"Title"_s, u"Z -> A"_s }));
    EXPECT_EQ(sortKeyTile({ u"p"_s, true }, ctx), (TileText { u"Price"_s, u"1 -> 9"_s }));
    EXPECT_EQ(sortKeyTile({ u"d"_s, false }, ctx), (TileText { u"Day"_s, u"9 -> 1"_s }));
    // A missing column sets only the first flag here, unlike a filter leaf, which sets both.
    EXPECT_EQ(sortKeyTile({ u"gone"_s, true }, ctx),
        (TileText { u"Column not found"_s, u"Unknown"_s, true, false }));
}

struct AggCase {
    const char *name;
    AggColumn aggregation;
    TileText tile;
};

class AggregationTiles : public testing::TestWithParam<AggCase> {};

TEST_P(AggregationTiles, ShowTheFunctionOrTheFault)
{
    EXPECT_EQ(aggregationTile(GetParam().aggregation, stageTileTextsContext()), GetParam().tile);
}

// A valid average reads AVERAGE, but on a text column it falls back to AVG, the operator's own
// name in capitals, and is marked. The title is the result's name, which stays even when the
// source column is missing. FIRST accepts a date column, and an empty name is not marked as a
// fault.
INSTANTIATE_TEST_SUITE_P(Tiles, AggregationTiles,
    testing::Values(AggCase { "sum", AggColumn(u"total"_s, GroupOperator::sum, u"p"_s, u"a1"_s),
                        { u"total"_s, u"SUM(Price)"_s } },
        AggCase { "average", AggColumn(u"mean"_s, GroupOperator::avg, u"p"_s, u"a1"_s),
            { u"mean"_s, u"AVERAGE(Price)"_s } },
        AggCase { "averageOfText", AggColumn(u"mean"_s, GroupOperator::avg, u"t"_s, u"a1"_s),
            { u"mean"_s, u"AVG(Title)"_s, false, true } },
        AggCase { "dateMaxOfAMissingColumn",
            AggColumn(u"last day"_s, GroupOperator::dtmax, u"gone"_s, u"a1"_s),
            { u"last day"_s, u"DTMAX(Column not found)"_s, false, true } },
        AggCase { "firstOfAnyColumn", AggColumn({}, GroupOperator::first, u"d"_s, u"a1"_s),
            { u""_s, u"FIRST(Day)"_s } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Tiles, GroupColumnsAndModes)
{
    EXPECT_EQ(groupColumnTile(u"t"_s, stageTileTextsContext()), (TileText { u"Title"_s }));
    EXPECT_EQ(groupColumnTile(u"gone"_s, stageTileTextsContext()),
        (TileText { u"Column not found"_s, {}, true }));
    EXPECT_EQ(groupModeDisplay(GroupMode::aggregation), u"Aggregation"_s);
    EXPECT_EQ(groupModeDisplay(GroupMode::topn), u"TopN"_s);
    EXPECT_EQ(groupModeDisplay(GroupMode::expand), u"Expand"_s);
    // The cast makes a mode outside the three named ones, which must give empty text.
    EXPECT_EQ(groupModeDisplay(GroupMode(7)), u""_s);
}

} // namespace
} // namespace plenwick
