/*
 * Checks how a stage is configured and what it passes on to the stages after it. A fresh config
 * supplies the defaults for a kind, and StageConfigModel edits a private copy of a stage that
 * finished() hands back. contextBelow then works out which columns and tables the next position
 * sees. The last test compares that result with the context derived for a whole chain, so the two
 * calculations cannot drift apart.
 */
#include "pipeline/model/pipeline_detail.h"
#include "pipeline/model/stage_context_chain.h"
#include "pipeline/model/stage_test_config.h"
#include "pipeline/stages/add_column_config.h"
#include "pipeline/stages/filter_config.h"
#include "pipeline/stages/group_config.h"
#include "pipeline/stages/sort_config.h"
#include "pipeline/stages/update_column_config.h"
#include "ui/models/stage_config_model.h"

#include <gtest/gtest.h>

using namespace plenwick;
using namespace plenwick::testing_stage;
using namespace Qt::StringLiterals;

namespace {

TEST(FreshStageConfig, EachKindStartsFromItsDefaults)
{
    // The cast gives null if the factory returns another config class, so the ASSERT after it must
    // come before the first member access.
    auto filter = std::dynamic_pointer_cast<FilterConfig>(freshStageConfig(StageType::filter));
    ASSERT_TRUE(filter);
    // A new filter is an AND group without conditions. It is also the one kind of the five tested
    // here that starts with hasFormula set.
    EXPECT_TRUE(filter->condition.group);
    EXPECT_EQ(filter->condition.op, u"AND"_s);
    EXPECT_TRUE(filter->condition.conditions.empty());
    EXPECT_TRUE(filter->hasFormula);

    auto sort = std::dynamic_pointer_cast<SortConfig>(freshStageConfig(StageType::sort));
    ASSERT_TRUE(sort);
    EXPECT_TRUE(sort->conditions.empty());
    EXPECT_FALSE(sort->hasFormula);

    auto add = std::dynamic_pointer_cast<AddColumnConfig>(freshStageConfig(StageType::addColumn));
    ASSERT_TRUE(add);
    EXPECT_EQ(add->column->name, QString());
    EXPECT_EQ(add->column->type, ColumnType::text);
    // The column gets its id right away although its name is still empty, so the id cannot depend
    // on the name.
    EXPECT_EQ(add->column->id.size(), 6);
    EXPECT_FALSE(add->hasFormula);
    auto another
        = std::dynamic_pointer_cast<AddColumnConfig>(freshStageConfig(StageType::addColumn));
    EXPECT_NE(another->column->id, add->column->id) << "a new id every time";

    auto update
        = std::dynamic_pointer_cast<UpdateColumnConfig>(freshStageConfig(StageType::updateColumn));
    ASSERT_TRUE(update);
    EXPECT_EQ(update->updater.column->name, QString());
    EXPECT_EQ(update->updater.column->type, ColumnType::text);
    EXPECT_EQ(update->updater.column->id.size(), 6);
    // Without a filter set, the updater starts with no restriction stored.
    EXPECT_FALSE(update->updater.filter);
    EXPECT_FALSE(update->hasFormula);

    auto group = std::dynamic_pointer_cast<GroupConfig>(freshStageConfig(StageType::group));
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->byColumns.isEmpty());
    EXPECT_TRUE(group->aggs.empty());
    EXPECT_EQ(group->limit, 0);
    EXPECT_EQ(group->expandCount, 0);
    EXPECT_EQ(group->mode, GroupMode::aggregation);
    EXPECT_FALSE(group->hasFormula);
}

// One column and one variable, with no tables yet. The size checks further down count on exactly
// these numbers.
StageContext tableContext()
{
    return StageContext({ textColumn(u"a"_s) }, false, nullptr, { textColumn(u"v"_s) });
}

TEST(StageConfigModel, ANewStageHasNoKindUntilOneIsChosen)
{
    // A null stage makes the model start empty, on tab 0. An existing stage opens on tab 1
    // instead, as the next test shows.
    StageConfigModel model(nullptr, tableContext(), StageSettingsMode::add);
    EXPECT_EQ(model.initialTab(), 0);
    EXPECT_FALSE(model.hasConfig());
    EXPECT_EQ(model.kindKey(), u"unknown"_s);
    // Tab 1 needs a kind to show. Until one is chosen, asking for it leads back to tab 0.
    EXPECT_EQ(model.allowedTab(1), 0);
    EXPECT_FALSE(model.savable());
    EXPECT_EQ(model.finished().name, u"Unknown"_s);
    model.chooseType(StageType::group);
    EXPECT_EQ(model.kindKey(), u"Group"_s);
    EXPECT_EQ(model.allowedTab(1), 1);
    EXPECT_TRUE(model.savable());
    // A stage left without a name takes the text of its kind, but only in the copy that finished()
    // returns.
    EXPECT_EQ(model.finished().name, u"Group"_s);
    EXPECT_EQ(model.stage().name, QString()) << "the name rule applies to the handed copy";
}

TEST(StageConfigModel, TheWorkingCopyIsDeep)
{
    PipelineStage stage;
    stage.name = u"sorted"_s;
    stage.type = StageType::sort;
    // The test keeps this pointer so that it can look at the source config after the model's copy
    // has been changed.
    auto sort = std::make_shared<SortConfig>();
    sort->conditions.push_back({ u"a"_s, true });
    stage.config = sort;
    stage.saveAs = u"s"_s;
    stage.applyMain = false;
    StageConfigModel model(&stage, tableContext(), StageSettingsMode::edit);
    EXPECT_EQ(model.initialTab(), 1);
    // The config is held by a shared pointer, so copying just the stage would leave both pointing
    // at one SortConfig. Clearing the conditions here would then empty the source too, and the
    // size check below would find 0 instead of 1.
    std::static_pointer_cast<SortConfig>(model.stage().config)->conditions.clear();
    model.stage().name = u"other"_s;
    // Switching Save as off changes the working copy alone; the source stage still has "s".
    model.setSaveAs(false);
    EXPECT_EQ(sort->conditions.size(), 1u);
    EXPECT_EQ(stage.name, u"sorted"_s);
    EXPECT_EQ(stage.saveAs, u"s"_s);
    EXPECT_EQ(model.stage().applyMain, false) << "kept with Save as off";
}

// The context below a stage, against the run's rule: a forking stage's change stays in its
// side table, every other stage's change reaches the position below.
struct BelowCase {
    const char *name;
    QString addColumn;
    // Without a value the stage saves no side table, and applyMain then has no effect on the
    // columns below.
    std::optional<QString> saveAs;
    std::optional<bool> applyMain;
    QStringList columns; // below
    QStringList tables; // below, after the one saved above ("t")
};

void PrintTo(const BelowCase &c, std::ostream *os)
{
    *os << c.name;
}

class ContextBelowCases : public testing::TestWithParam<BelowCase> {};

TEST_P(ContextBelowCases, ColumnsAndTables)
{
    const BelowCase &c = GetParam();
    auto log = std::make_shared<QStringList>();
    const PipelineStage stage
        = testStage(testConfig(u"s"_s, log, c.addColumn), c.saveAs, c.applyMain);
    StageContext stageCtx = tableContext();
    // A table saved further up is already present, so the cases also show that it is kept and that
    // new tables go after it.
    stageCtx.tables.push_back(ExportTable { u"t"_s, stageCtx.columns });
    const StageContext below = contextBelow(stage, stageCtx);
    QStringList columns;
    for (const ColumnPtr &column : below.columns)
        columns.append(column->id);
    QStringList tables;
    for (const ExportTable &table : below.tables)
        tables.append(table.name);
    EXPECT_EQ(columns, c.columns);
    EXPECT_EQ(tables, QStringList { u"t"_s } + c.tables);
    EXPECT_EQ(stageCtx.columns.size(), 1u) << "the stage's own context stays";
    EXPECT_EQ(below.variables.size(), 1u);
    if (!c.tables.isEmpty() && c.addColumn.size()) {
        // The side table holds the added column in a fork as well: a and c make 2 there, while the
        // main line goes on with a alone.
        EXPECT_EQ(below.tables.back().columns.size(), 2u) << "the side table has the change";
    }
}

// A stage forks only if it saves under a name of its own and applyMain is false. In "forks", c
// goes into table g and the columns below stay at a. Take away the name, or save as
// __MAIN_TABLE__, and c reaches the columns below despite the false flag.
INSTANTIATE_TEST_SUITE_P(ContextBelow, ContextBelowCases,
    testing::Values(BelowCase { "plain", u"c"_s, {}, {}, { u"a"_s, u"c"_s }, {} },
        BelowCase { "savedAndApplied", u"c"_s, u"g"_s, true, { u"a"_s, u"c"_s }, { u"g"_s } },
        BelowCase { "forks", u"c"_s, u"g"_s, false, { u"a"_s }, { u"g"_s } },
        BelowCase { "notAppliedWithoutSideTable", u"c"_s, {}, false, { u"a"_s, u"c"_s }, {} },
        BelowCase { "savedAsMain", u"c"_s, u"__MAIN_TABLE__"_s, false, { u"a"_s, u"c"_s },
            { u"__MAIN_TABLE__"_s } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ContextBelow, BelowTheLastStageIsTheChainsMainContext)
{
    auto log = std::make_shared<QStringList>();
    PipelineDetail detail;
    // The chain starts with a. The first stage adds c, the second adds d in a fork saved as g, and
    // the third adds e, saves as h and lets it through.
    detail.input.columns = { textColumn(u"a"_s) };
    detail.stages = { testStage(testConfig(u"s1"_s, log, u"c"_s)),
        testStage(testConfig(u"s2"_s, log, u"d"_s), u"g"_s, false),
        testStage(testConfig(u"s3"_s, log, u"e"_s), u"h"_s) };
    // Keep this call ahead of the next line, which dereferences the ctx held by the last stage.
    const StageContext main = deriveStageContexts(detail, false, nullptr);
    const StageContext below = contextBelow(detail.stages[2], *detail.stages[2].ctx);
    QStringList mainTables;
    for (const ExportTable &table : main.tables)
        mainTables.append(table.name);
    QStringList belowTables;
    for (const ExportTable &table : below.tables)
        belowTables.append(table.name);
    // The main context ends with one more table, the main one, so it is added before comparing.
    // Using + also checks that it comes last.
    EXPECT_EQ(belowTables + QStringList { u"__MAIN_TABLE__"_s }, mainTables);
    QStringList belowColumns;
    for (const ColumnPtr &column : below.columns)
        belowColumns.append(column->id);
    QStringList mainColumns;
    for (const ColumnPtr &column : main.columns)
        mainColumns.append(column->id);
    // Order matters in this comparison: both sides must list the columns in the order in which the
    // chain added them.
    EXPECT_EQ(belowColumns, mainColumns);
    EXPECT_EQ(mainColumns, (QStringList { u"a"_s, u"c"_s, u"e"_s })) << "d stays in g";
}

} // namespace
