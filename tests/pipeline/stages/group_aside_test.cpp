// A group stage whose result goes only to a side table lends the side table the main
// table's rows instead of the run copying them first: the side table must be the one a
// plain execution makes, and the restored main table the one from before.
#include "group_test_table.h"
#include "pipeline/model/pipeline_stage.h"

#include <gtest/gtest.h>

using namespace plenwick;
using namespace plenwick::group_test;
using namespace Qt::StringLiterals;

namespace {

using GroupAsideRows = std::vector<QStringList>;

struct AsideCase {
    const char *name;
    GroupConfig config;
};

// k, n, v: groups A (rows 0, 2, 4), B (row 1), C (rows 3, 5): sizes 3, 1, 2, so the joined
// cell lists shrink and grow again from group to group.
RuntimeContext sample()
{
    RuntimeContext ctx = table({ { u"k"_s }, { u"n"_s }, { u"v"_s, ColumnType::number } },
        { { u"A"_s, u"x"_s, 1 }, { u"B"_s, u"y"_s, 2 }, { u"A"_s, u"x"_s, 3 },
            { u"C"_s, u"z"_s, 4 }, { u"A"_s, u"w"_s, 5 }, { u"C"_s, u"z"_s, 6 } });
    ctx.extraHeaders = { u"unmapped"_s };
    for (size_t i = 0; i < ctx.rows.size(); ++i) {
        ctx.rows[i].rawCells.push_back(RawCell::fromValue(Value(QString::number(i))));
        ctx.rows[i].context.push_back({ u"prompt"_s, u"answer"_s });
    }
    return ctx;
}

std::vector<AggColumn> everyKindOfAggregate()
{
    // Several aggregates read one source: they share its gathered cells.
    return { AggColumn(u"count"_s, GroupOperator::count, u"n"_s, u"c1"_s),
        AggColumn(u"unique"_s, GroupOperator::countu, u"n"_s, u"c2"_s),
        AggColumn(u"joined"_s, GroupOperator::join, u"n"_s, u"c3"_s),
        AggColumn(u"sum"_s, GroupOperator::sum, u"v"_s, u"c4"_s),
        AggColumn(u"median"_s, GroupOperator::median, u"v"_s, u"c5"_s),
        AggColumn(u"first"_s, GroupOperator::first, u"n"_s, u"c6"_s),
        AggColumn(u"joined again"_s, GroupOperator::join, u"n"_s, u"c7"_s) };
}

class GroupAside : public testing::TestWithParam<AsideCase> {};

std::vector<std::vector<std::pair<QString, QString>>> contexts(const RuntimeContext &ctx)
{
    std::vector<std::vector<std::pair<QString, QString>>> out;
    for (const TableRow &row : ctx.rows)
        out.push_back(row.context);
    return out;
}

QStringList rawTexts(const RuntimeContext &ctx)
{
    QStringList out;
    for (const TableRow &row : ctx.rows) {
        for (const RawCell &cell : row.rawCells)
            out.push_back(cell.toSimple().defaultText());
    }
    return out;
}

TEST_P(GroupAside, TheSideTableIsThePlainResultAndTheMainTableComesBack)
{
    RuntimeContext plain = sample();
    GroupConfig plainConfig = GetParam().config;
    run(plainConfig, plain);

    RuntimeContext ctx = sample();
    const GroupAsideRows rowsBefore = rowTexts(ctx);
    const auto indexesBefore = columnIndexes(ctx);
    const QStringList rawBefore = rawTexts(ctx);
    PipelineStage stage;
    stage.type = StageType::group;
    stage.saveAs = u"side"_s;
    stage.applyMain = false;
    stage.config = std::make_shared<GroupConfig>(GetParam().config);
    ASSERT_TRUE(stage.forksMainTable());
    RecordingPageContext page;
    StageReporter reporter;
    const RestoreTable restore = runTask(stage.run(page, ctx, reporter));

    EXPECT_EQ(rowTexts(ctx), rowTexts(plain));
    EXPECT_EQ(columnIndexes(ctx), columnIndexes(plain));
    EXPECT_EQ(ctx.extraHeaders, plain.extraHeaders);
    EXPECT_EQ(rawTexts(ctx), rawTexts(plain));
    EXPECT_EQ(contexts(ctx), contexts(plain));

    restore();
    EXPECT_EQ(rowTexts(ctx), rowsBefore);
    EXPECT_EQ(columnIndexes(ctx), indexesBefore);
    EXPECT_EQ(ctx.extraHeaders, QStringList { u"unmapped"_s });
    EXPECT_EQ(rawTexts(ctx), rawBefore);
    for (const TableRow &row : ctx.rows)
        EXPECT_TRUE(row.context.empty()); // as after a copy: the AI context starts empty
}

INSTANTIATE_TEST_SUITE_P(Modes, GroupAside,
    testing::Values(AsideCase { "topn", GroupConfig({ u"k"_s }, 2, 0, GroupMode::topn) },
        AsideCase { "topnNone", GroupConfig({ u"k"_s }, 0, 0, GroupMode::topn) },
        AsideCase { "topnAll", GroupConfig({ u"k"_s }, 9, 0, GroupMode::topn) },
        AsideCase { "expand", GroupConfig({ u"k"_s }, 0, 2, GroupMode::expand) },
        AsideCase { "aggregation",
            GroupConfig({ u"k"_s }, 0, 0, GroupMode::aggregation, everyKindOfAggregate()) },
        AsideCase { "aggregationOfOneGroup",
            GroupConfig({}, 0, 0, GroupMode::aggregation, everyKindOfAggregate()) }),
    [](const testing::TestParamInfo<AsideCase> &info) { return info.param.name; });

TEST(GroupAggregation, AggregatesSharingASourceAndJoinsOfChangingSize)
{
    RuntimeContext ctx = sample();
    GroupConfig config({ u"k"_s }, 0, 0, GroupMode::aggregation, everyKindOfAggregate());
    run(config, ctx);
    EXPECT_EQ(rowTexts(ctx),
        (GroupAsideRows {
            { u"A"_s, u"3.0"_s, u"2.0"_s, u"x, x, w"_s, u"9.0"_s, u"3.0"_s, u"x"_s, u"x, x, w"_s },
            { u"B"_s, u"1.0"_s, u"1.0"_s, u"y"_s, u"2.0"_s, u"2.0"_s, u"y"_s, u"y"_s },
            { u"C"_s, u"2.0"_s, u"1.0"_s, u"z, z"_s, u"10.0"_s, u"5.0"_s, u"z"_s, u"z, z"_s } }));
}

} // namespace
