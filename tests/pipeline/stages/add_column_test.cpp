#include "column_fill_table.h"
#include "formula/functions/function_table.h"
#include "formula/parse_exception.h"
#include "pipeline/contracts/run_error.h"
#include "pipeline/model/pipeline_stage.h"
#include "pipeline/model/stage_context.h"
#include "pipeline/stages/add_column_config.h"
#include "pipeline/stages/partition.h"
#include "pipeline/stages/stage_registry.h"
#include "pipeline/stages/update_column_config.h"
#include "pipeline/stages/value_source.h"
#include "support/qstring_print.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

using namespace plenwick;
using namespace plenwick::stage_table;
using namespace Qt::StringLiterals;

namespace {

class AddColumnTest : public testing::Test {
protected:
    static void SetUpTestSuite() { registerFunctions(); }

    // Columns "a" (text) and "n", "m" (numbers), three rows.
    RuntimeContext sample()
    {
        return table({ { u"a"_s, ColumnType::text }, { u"n"_s, ColumnType::number },
                         { u"m"_s, ColumnType::number } },
            { { u"x"_s, int64_t(1), 2.5 }, { u"y"_s, int64_t(2), Value() },
                { u"z"_s, int64_t(3), 0.5 } });
    }

    void run(StageConfig &config, RuntimeContext &ctx)
    {
        runTask(config.execute(page, ctx, log.reporter));
    }

    RecordingPageContext page;
    ProgressLog log;
};

struct AddColumnFillCase {
    const char *label;
    ColumnType type;
    bool formula;
    QString value;
    QString format;
    QStringList cells;
};

class AddColumnFillCases : public AddColumnTest,
                           public testing::WithParamInterface<AddColumnFillCase> {};

TEST_P(AddColumnFillCases, FillsEveryRow)
{
    const AddColumnFillCase &c = GetParam();
    TableColumn column(u"New"_s, c.type, u"new"_s);
    column.formula = c.formula;
    column.value = c.value;
    column.format = c.format;
    AddColumnConfig config(column);
    RuntimeContext ctx = sample();
    run(config, ctx);
    EXPECT_EQ(cellTexts(ctx, u"new"_s), c.cells);
    EXPECT_EQ(ctx.columnMap.find(u"new"_s)->index, 3);
    EXPECT_EQ(ctx.columnIds(), (QStringList { u"a"_s, u"n"_s, u"m"_s, u"new"_s }));
    EXPECT_DOUBLE_EQ(log.reporter.progress, 1.0);
    EXPECT_EQ(log.progress.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(AddColumn, AddColumnFillCases,
    testing::Values(AddColumnFillCase { "textConstant", ColumnType::text, false, u"hello"_s, {},
                        { u"hello"_s, u"hello"_s, u"hello"_s } },
        AddColumnFillCase { "numberConstant", ColumnType::number, false, u"12.5"_s, {},
            { u"12.5"_s, u"12.5"_s, u"12.5"_s } },
        AddColumnFillCase { "numberConstantNotANumber", ColumnType::number, false, u"abc"_s, {},
            { u"#ERROR"_s, u"#ERROR"_s, u"#ERROR"_s } },
        AddColumnFillCase { "formulaOverTwoColumns", ColumnType::number, true,
            uR"(=COLUMN("n") + COLUMN("m"))"_s, {}, { u"3.5"_s, u"#ERROR"_s, u"3.5"_s } },
        AddColumnFillCase { "textFormula", ColumnType::text, true,
            uR"(=JOIN("", COLUMN("a"), "!"))"_s, {}, { u"x!"_s, u"y!"_s, u"z!"_s } },
        AddColumnFillCase { "formulaNumberToText", ColumnType::text, true, uR"(=COLUMN("n"))"_s, {},
            { u"1"_s, u"2"_s, u"3"_s } },
        AddColumnFillCase { "formulaReadsItsOwnId", ColumnType::text, true, uR"(=COLUMN("new"))"_s,
            {}, { u"#ERROR"_s, u"#ERROR"_s, u"#ERROR"_s } },
        AddColumnFillCase { "formulaUnknownColumn", ColumnType::text, true, uR"(=COLUMN("zz"))"_s,
            {}, { u"#ERROR"_s, u"#ERROR"_s, u"#ERROR"_s } },
        AddColumnFillCase { "dateExpression", ColumnType::date, false, u"DATE(2024, 3, 5)"_s, {},
            { u"2024-03-05 00:00:00.000"_s, u"2024-03-05 00:00:00.000"_s,
                u"2024-03-05 00:00:00.000"_s } },
        AddColumnFillCase { "dateTextWithTemplate", ColumnType::date, false, uR"("05/03/2024")"_s,
            u"{::dd}/{::MM}/{::yyyy}"_s,
            { u"2024-03-05 00:00:00.000"_s, u"2024-03-05 00:00:00.000"_s,
                u"2024-03-05 00:00:00.000"_s } },
        AddColumnFillCase { "dateExpressionNotADate", ColumnType::date, false, uR"("soon")"_s, {},
            { u"#ERROR"_s, u"#ERROR"_s, u"#ERROR"_s } }),
    [](const testing::TestParamInfo<AddColumnFillCase> &info) {
        return std::string(info.param.label);
    });

TEST_F(AddColumnTest, TodayWithoutLeadingEqualsGivesTheCurrentDate)
{
    TableColumn column(u"Day"_s, ColumnType::date, u"day"_s);
    column.value = u"TODAY()"_s;
    AddColumnConfig config(column);
    RuntimeContext ctx = sample();
    run(config, ctx);
    const DateTime now = DateTime::now();
    for (const TableRow &row : ctx.rows) {
        ASSERT_TRUE(row.values[3].isDateTime());
        EXPECT_EQ(row.values[3].defaultText().left(10), now.toLocal().defaultText().left(10));
    }
}

TEST_F(AddColumnTest, AnExistingIdFailsBeforeChangingAnything)
{
    TableColumn column(u"Again"_s, ColumnType::text, u"n"_s);
    column.value = u"v"_s;
    AddColumnConfig config(column);
    RuntimeContext ctx = sample();
    const ColumnMap before = ctx.columnMap;
    EXPECT_THROW(run(config, ctx), RunError);
    EXPECT_EQ(ctx.columnMap, before);
    for (const TableRow &row : ctx.rows)
        EXPECT_EQ(row.values.size(), 3u);
}

TEST_F(AddColumnTest, AFormulaThatDoesNotParseFailsBeforeAddingTheColumn)
{
    TableColumn column(u"Bad"_s, ColumnType::text, u"bad"_s);
    column.formula = true;
    column.value = u"=)"_s;
    AddColumnConfig config(column);
    RuntimeContext ctx = sample();
    EXPECT_THROW(run(config, ctx), ParseException);
    EXPECT_FALSE(ctx.columnMap.contains(u"bad"_s));
    for (const TableRow &row : ctx.rows)
        EXPECT_EQ(row.values.size(), 3u);
}

TEST_F(AddColumnTest, ATableWithoutRowsGetsTheColumnAndNoCells)
{
    TableColumn column(u"New"_s, ColumnType::text, u"new"_s);
    AddColumnConfig config(column);
    RuntimeContext ctx = table({ { u"a"_s, ColumnType::text } }, {});
    run(config, ctx);
    EXPECT_TRUE(ctx.columnMap.contains(u"new"_s));
    EXPECT_TRUE(ctx.rows.empty());
    EXPECT_TRUE(log.progress.empty());
}

TEST_F(AddColumnTest, ProgressCountsEveryRowInChunks)
{
    TableColumn column(u"New"_s, ColumnType::text, u"new"_s);
    column.value = u"v"_s;
    AddColumnConfig config(column);
    RuntimeContext ctx = numberedRows(12);
    run(config, ctx);
    ASSERT_EQ(log.progress.size(), 12u);
    EXPECT_DOUBLE_EQ(log.progress[4], 5.0 / 12.0);
    EXPECT_DOUBLE_EQ(log.progress.back(), 1.0);
}

TEST_F(AddColumnTest, ValidHasAIContextAndClone)
{
    AddColumnConfig config;
    StageContext ctx({}, false, nullptr, {});
    EXPECT_FALSE(config.valid(ctx));
    EXPECT_EQ(config.column->type, ColumnType::text);
    EXPECT_EQ(config.column->id.size(), 6);
    config.column->name = u"Named"_s;
    EXPECT_TRUE(config.valid(ctx));
    EXPECT_FALSE(config.hasAI());
    config.column->autofill = AutofillConfig();
    EXPECT_TRUE(config.hasAI());

    config.updateStageContext(ctx);
    ASSERT_EQ(ctx.columns.size(), 1u);
    EXPECT_EQ(ctx.columns[0], config.column);

    config.hasFormula = true;
    const auto copy = std::dynamic_pointer_cast<AddColumnConfig>(config.clone());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->hasFormula);
    EXPECT_NE(copy->column, config.column);
    EXPECT_EQ(*copy->column, *config.column);
}

TEST_F(AddColumnTest, StageEnvelopeReadsBothKindsThroughTheRegistry)
{
    registerBuiltinStageConfigs();
    TableColumn column(u"New"_s, ColumnType::number, u"new"_s);
    column.value = u"1"_s;
    const AddColumnConfig add(column, true);
    const Json stored { { "name", "s" }, { "description", "" }, { "type", "addColumn" },
        { "rawConfig", add.toJson() }, { "saveAs", nullptr }, { "applyMain", nullptr } };
    PipelineStage stage = PipelineStage::fromJson(JsonReader(stored));
    const auto read = std::dynamic_pointer_cast<AddColumnConfig>(stage.config);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read->column, column);
    EXPECT_TRUE(read->hasFormula);
    EXPECT_EQ(stage.toJson()["rawConfig"], add.toJson());

    const UpdateColumnConfig update(
        ColumnUpdater(TableColumn(QString(), ColumnType::text, u"a"_s)));
    const Json json = update.toJson();
    EXPECT_EQ(writeJson(json).substr(0, 22), R"({"updater":{"column":{)");
    EXPECT_TRUE(json["updater"]["filter"].is_null());
    Json updateStage = stored;
    updateStage["type"] = "updateColumn";
    updateStage["rawConfig"] = json;
    PipelineStage readUpdate = PipelineStage::fromJson(JsonReader(updateStage));
    const auto updateConfig = std::dynamic_pointer_cast<UpdateColumnConfig>(readUpdate.config);
    ASSERT_TRUE(updateConfig);
    EXPECT_EQ(updateConfig->updater.column->id, u"a"_s);
    EXPECT_FALSE(updateConfig->hasFormula);
}

TEST_F(AddColumnTest, MissingRequiredKeysFailTheRead)
{
    const Json onlyFlag { { "hasFormula", false } };
    EXPECT_THROW(AddColumnConfig::fromJson(JsonReader(onlyFlag)), JsonReadError);
    const Json noFlag { { "column", TableColumn(u"c"_s, ColumnType::text).toJson() } };
    EXPECT_THROW(AddColumnConfig::fromJson(JsonReader(noFlag)), JsonReadError);
    EXPECT_THROW(UpdateColumnConfig::fromJson(JsonReader(onlyFlag)), JsonReadError);
}

struct PartitionCase {
    int items;
    int size;
    std::vector<size_t> chunks;
};

class PartitionCases : public testing::TestWithParam<PartitionCase> {};

TEST_P(PartitionCases, ChunksInOrder)
{
    std::vector<int> items(size_t(GetParam().items));
    for (size_t i = 0; i < items.size(); ++i)
        items[i] = int(i);
    std::vector<size_t> sizes;
    int next = 0;
    for (std::span<int> chunk : partition(std::span(items), GetParam().size)) {
        sizes.push_back(chunk.size());
        for (int item : chunk)
            EXPECT_EQ(item, next++);
    }
    EXPECT_EQ(sizes, GetParam().chunks);
}

INSTANTIATE_TEST_SUITE_P(Partition, PartitionCases,
    testing::Values(PartitionCase { 12, 5, { 5, 5, 2 } }, PartitionCase { 10, 5, { 5, 5 } },
        PartitionCase { 7, 3, { 3, 3, 1 } }, PartitionCase { 2, 3, { 2 } },
        PartitionCase { 0, 5, {} }, PartitionCase { 0, 0, {} }, PartitionCase { 0, -1, {} }));

TEST(Partition, ASizeBelowOneFailsForAListWithElements)
{
    std::vector<int> items { 1, 2 };
    EXPECT_THROW(partition(std::span(items), 0), std::invalid_argument);
    EXPECT_THROW(partition(std::span(items), -3), std::invalid_argument);
}

struct SourceCase {
    const char *label;
    void (*setUp)(TableColumn &column);
    ValueSource source;
};

class ValueSourceCases : public testing::TestWithParam<SourceCase> {};

TEST_P(ValueSourceCases, FirstRuleThatAppliesWins)
{
    TableColumn column(u"c"_s, ColumnType::text, u"c"_s);
    GetParam().setUp(column);
    EXPECT_EQ(valueSourceOf(column), GetParam().source);
}

INSTANTIATE_TEST_SUITE_P(ValueSource, ValueSourceCases,
    testing::Values(SourceCase { "formulaBeforeAll",
                        [](TableColumn &c) {
                            c.formula = true;
                            c.autofill = AutofillConfig();
                            c.type = ColumnType::date;
                        },
                        ValueSource::formula },
        SourceCase { "autofillBeforeImagen",
            [](TableColumn &c) {
                c.autofill = AutofillConfig();
                c.imagen = ImagenConfig();
            },
            ValueSource::aiText },
        SourceCase { "imagenBeforeWebhook",
            [](TableColumn &c) {
                c.imagen = ImagenConfig();
                c.webhook = WebhookConfig();
            },
            ValueSource::aiImage },
        SourceCase { "webhookBeforeDate",
            [](TableColumn &c) {
                c.webhook = WebhookConfig();
                c.type = ColumnType::date;
            },
            ValueSource::webhook },
        SourceCase { "dateFormula", [](TableColumn &c) { c.type = ColumnType::date; },
            ValueSource::dateFormula },
        SourceCase { "numberConstant", [](TableColumn &c) { c.type = ColumnType::number; },
            ValueSource::constant },
        SourceCase { "textConstant", [](TableColumn &) {}, ValueSource::constant }),
    [](const testing::TestParamInfo<SourceCase> &info) { return std::string(info.param.label); });

} // namespace
