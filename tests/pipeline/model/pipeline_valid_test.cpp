#include "pipeline/model/pipeline_detail.h"
#include "pipeline/model/stage_context_chain.h"
#include "stage_test_config.h"

#include <gtest/gtest.h>

using namespace plenwick;
using namespace plenwick::testing_stage;
using namespace Qt::StringLiterals;

namespace {

// One stage of a case: the column it adds ("" none), the columns it needs, its side table.
struct StageSpec {
    QString addColumn;
    QStringList needs;
    std::optional<QString> saveAs;
    std::optional<bool> applyMain;
    bool hasConfig = true;
};

// One output of a case: its table and the columns it has settings for.
struct ExportSpec {
    QString table;
    QStringList columns;
};

struct PipelineCase {
    const char *name;
    std::vector<StageSpec> stages;
    std::vector<ExportSpec> exports;
    bool expected;
};

PipelineDetail buildPipeline(const PipelineCase &c, const CallLog &log)
{
    PipelineDetail detail;
    detail.input.columns = { textColumn(u"a"_s) };
    detail.input.variables = { textColumn(u"v"_s) };
    int index = 0;
    for (const StageSpec &spec : c.stages) {
        PipelineStage stage = testStage(
            testConfig(u"s"_s + QString::number(++index), log, spec.addColumn, spec.needs),
            spec.saveAs, spec.applyMain);
        if (!spec.hasConfig)
            stage.config.reset();
        detail.stages.push_back(std::move(stage));
    }
    for (const ExportSpec &spec : c.exports) {
        ExportConfig output(spec.table, u"csv"_s);
        for (const QString &id : spec.columns)
            output.configs.push_back(ExportColumnConfig { id, false });
        detail.exports.push_back(std::move(output));
    }
    return detail;
}

// What the pipeline list passes: the input columns and "__MAIN_TABLE__" of them.
StageContext listContext(const PipelineDetail &detail)
{
    StageContext ctx(detail.input.columns, false, nullptr, detail.input.variables);
    ctx.tables.push_back(ExportTable { mainTableName, detail.input.columns });
    return ctx;
}

class PipelineValidCases : public testing::TestWithParam<PipelineCase> {};

TEST_P(PipelineValidCases, ListCheck)
{
    auto log = std::make_shared<QStringList>();
    PipelineDetail detail = buildPipeline(GetParam(), log);
    EXPECT_EQ(detail.valid(listContext(detail)), GetParam().expected);
}

// The editor's chain reaches the same verdict: every stage against its own context, every
// output against the final main context.
TEST_P(PipelineValidCases, EditorChainAgrees)
{
    auto log = std::make_shared<QStringList>();
    PipelineDetail detail = buildPipeline(GetParam(), log);
    const StageContext main = deriveStageContexts(detail, false, nullptr);
    bool valid = true;
    for (const PipelineStage &stage : detail.stages) {
        ASSERT_TRUE(stage.ctx);
        valid = valid && stage.valid(*stage.ctx);
    }
    for (ExportConfig &output : detail.exports)
        valid = valid && output.valid(main);
    EXPECT_EQ(valid, GetParam().expected);
}

const QString side = u"side"_s;

INSTANTIATE_TEST_SUITE_P(PipelineValid, PipelineValidCases,
    testing::Values(PipelineCase { "empty", {}, {}, true },
        PipelineCase { "mainExport", {}, { { u"__MAIN_TABLE__"_s, { u"a"_s } } }, true },
        PipelineCase { "emptyTableIsMain", {}, { { u""_s, { u"a"_s } } }, true },
        PipelineCase { "unknownTable", {}, { { u"nowhere"_s, {} } }, false },
        PipelineCase {
            "unknownColumnEvenUnexported", {}, { { u"__MAIN_TABLE__"_s, { u"b"_s } } }, false },
        PipelineCase { "stageNeedsInput", { { {}, { u"a"_s } } }, {}, true },
        PipelineCase { "stageNeedsMissing", { { {}, { u"zz"_s } } }, {}, false },
        PipelineCase { "addedColumnSeenLater", { { u"b"_s }, { {}, { u"b"_s } } }, {}, true },
        PipelineCase { "stageDoesNotSeeItsOwnColumn", { { u"b"_s, { u"b"_s } } }, {}, false },
        PipelineCase { "noConfig", { { {}, {}, std::nullopt, std::nullopt, false } }, {}, false },
        PipelineCase { "emptySaveAs", { { {}, {}, u""_s } }, {}, false },
        // A side table that forks: its column is on the side table only.
        PipelineCase { "forkedColumnOnSideTable", { { u"b"_s, {}, side, false } },
            { { side, { u"a"_s, u"b"_s } } }, true },
        PipelineCase { "forkedColumnNotOnMain", { { u"b"_s, {}, side, false } },
            { { u"__MAIN_TABLE__"_s, { u"b"_s } } }, false },
        PipelineCase { "forkedColumnNotForLaterStages",
            { { u"b"_s, {}, side, false }, { {}, { u"b"_s } } }, {}, false },
        // applyMain none or true: the side table is the main table's state.
        PipelineCase { "sideTableApplyMainNone", { { u"b"_s, {}, side } },
            { { side, { u"b"_s } }, { u"__MAIN_TABLE__"_s, { u"b"_s } } }, true },
        // The run works on the main table in these, so the chain does too.
        PipelineCase { "applyMainFalseWithoutSaveAs",
            { { u"b"_s, {}, std::nullopt, false }, { {}, { u"b"_s } } },
            { { u"__MAIN_TABLE__"_s, { u"b"_s } } }, true },
        // Such a stage never forks, so it would change the main table while naming a side
        // table: the name is refused.
        PipelineCase { "applyMainFalseSavedAsMain",
            { { u"b"_s, {}, u"__MAIN_TABLE__"_s, false }, { {}, { u"b"_s } } },
            { { u"__MAIN_TABLE__"_s, { u"b"_s } } }, false },
        // Side-table names are unique along the whole chain, not only for the last stage.
        PipelineCase {
            "duplicateSideTable", { { {}, {}, side }, { {}, {}, side }, {} }, {}, false },
        PipelineCase { "distinctSideTables", { { {}, {}, side }, { {}, {}, u"other"_s }, {} },
            { { side, { u"a"_s } }, { u"other"_s, { u"a"_s } } }, true },
        PipelineCase { "exportOfLaterSideTableColumns",
            { { {}, {}, side }, { u"b"_s, {}, u"t2"_s } }, { { side, { u"b"_s } } }, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PipelineValid, AnEmptyOutputTableBecomesTheMainTable)
{
    auto log = std::make_shared<QStringList>();
    PipelineDetail detail = buildPipeline({ "", {}, { { u""_s, {} } }, true }, log);
    EXPECT_TRUE(detail.valid(listContext(detail)));
    EXPECT_EQ(detail.exports[0].table, mainTableName);
}

TEST(PipelineValid, TheMainTableCountsOnlyWhereTheCallerAddsIt)
{
    ExportConfig output(mainTableName, u"csv"_s);
    StageContext ctx({ textColumn(u"a"_s) }, false, nullptr, {});
    EXPECT_FALSE(output.valid(ctx));
    ctx.tables.push_back(ExportTable { mainTableName, {} });
    EXPECT_TRUE(output.valid(ctx));
}

TEST(PipelineValid, ChecksStopAtTheFirstInvalidStage)
{
    auto log = std::make_shared<QStringList>();
    PipelineDetail detail
        = buildPipeline({ "", { { {}, { u"zz"_s } }, { {}, {} } }, {}, false }, log);
    EXPECT_FALSE(detail.valid(listContext(detail)));
    EXPECT_EQ(*log, (QStringList { u"s1:update"_s, u"s1:valid"_s }));
}

TEST(StageContextChain, EachStageSeesTheTableBeforeIt)
{
    auto log = std::make_shared<QStringList>();
    PipelineDetail detail = buildPipeline(
        { "", { { u"b"_s, {}, side, false }, { u"c"_s, {}, u"t2"_s }, { u"d"_s } }, {}, true },
        log);
    const StageContext main = deriveStageContexts(detail, true, nullptr);

    const auto ids = [](const ColumnList &columns) {
        QStringList out;
        for (const ColumnPtr &column : columns)
            out.append(column->id);
        return out;
    };
    const auto names = [](const std::vector<ExportTable> &tables) {
        QStringList out;
        for (const ExportTable &table : tables)
            out.append(table.name);
        return out;
    };
    EXPECT_EQ(ids(detail.stages[0].ctx->columns), QStringList { u"a"_s });
    EXPECT_TRUE(detail.stages[0].ctx->tables.empty());
    EXPECT_EQ(ids(detail.stages[1].ctx->columns), QStringList { u"a"_s }); // b was forked off
    EXPECT_EQ(names(detail.stages[1].ctx->tables), QStringList { side });
    EXPECT_EQ(ids(detail.stages[2].ctx->columns), (QStringList { u"a"_s, u"c"_s }));
    EXPECT_EQ(names(detail.stages[2].ctx->tables), (QStringList { side, u"t2"_s }));
    EXPECT_TRUE(detail.stages[2].ctx->wide);
    EXPECT_EQ(ids(detail.stages[2].ctx->variables), QStringList { u"v"_s });

    EXPECT_EQ(ids(main.columns), (QStringList { u"a"_s, u"c"_s, u"d"_s }));
    EXPECT_EQ(names(main.tables), (QStringList { side, u"t2"_s, mainTableName }));
    EXPECT_EQ(ids(main.tables[0].columns), (QStringList { u"a"_s, u"b"_s }));
    EXPECT_EQ(ids(main.tables[2].columns), (QStringList { u"a"_s, u"c"_s, u"d"_s }));
    // The input lists of the document are left alone; the column objects are shared.
    EXPECT_EQ(detail.input.columns.size(), 1u);
    EXPECT_EQ(main.columns[0].get(), detail.input.columns[0].get());
}

} // namespace
