#include "ai_stage_fixture.h"
#include "filter_test_support.h"
#include "pipeline/contracts/yield_clock.h"
#include "pipeline/stages/add_column_config.h"
#include "pipeline/stages/filter_config.h"
#include "pipeline/stages/group_config.h"
#include "pipeline/stages/sort_config.h"
#include "support/loopback_http_server.h"
#include "support/run_task.h"

#include <chrono>
#include <functional>

using namespace plenwick;
using namespace plenwick::filter_test;
using namespace plenwick::stage_table;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Runs `config` over `ctx`, setting the stop flag on the `stopAt`-th refresh, as Cancel
// would between two events; true when the stage ended by RunStopped.
bool stopsOnRefresh(StageConfig &config, RuntimeContext &ctx, int stopAt, int *refreshes)
{
    StageReporter reporter;
    reporter.onRefresh = [&] {
        if (++*refreshes == stopAt)
            ctx.requestStop();
    };
    RecordingPageContext page;
    try {
        runTask(config.execute(page, ctx, reporter));
    } catch (const RunStopped &) {
        return true;
    }
    return false;
}

// Every row still holds one cell per column of the map.
bool rowsMatchTheMap(const RuntimeContext &ctx)
{
    for (const TableRow &row : ctx.rows) {
        if (row.values.size() != size_t(ctx.columnMap.size()))
            return false;
    }
    return true;
}

TableColumn formulaColumn(const QString &id, const QString &formula)
{
    TableColumn column(id, ColumnType::text, id);
    column.formula = true;
    column.value = formula;
    return column;
}

// --- Stages without requests: each stops where it reports, and leaves the table whole.

struct StopCase {
    const char *name;
    int rows;
    std::function<std::unique_ptr<StageConfig>()> stage;
    int stopAt; // the refresh that asks for the stop
    int maxRefreshes; // refreshes seen at most before the stage ends
    bool tableUnchanged; // the stop came before the stage changed any row
    bool yieldEveryRow = true; // a row loop yields (and may stop) at every row
};

void PrintTo(const StopCase &c, std::ostream *os)
{
    *os << c.name;
}

class StageStopCases : public testing::TestWithParam<StopCase> {
protected:
    static void SetUpTestSuite() { registerFunctions(); }
};

TEST_P(StageStopCases, StopsWhereItReportsAndLeavesTheTableWhole)
{
    const StopCase &c = GetParam();
    // Every check of the clock finds it due, so a row loop yields (and may stop) at once.
    const YieldClock::TestInterval everyRow(c.yieldEveryRow ? 0ms : YieldClock::defaultInterval);
    RuntimeContext ctx = numberedRows(c.rows);
    const std::unique_ptr<StageConfig> config = c.stage();
    int refreshes = 0;
    EXPECT_TRUE(stopsOnRefresh(*config, ctx, c.stopAt, &refreshes));
    EXPECT_LE(refreshes, c.maxRefreshes);
    EXPECT_EQ(ctx.columnIds(), QStringList { u"a"_s }); // an added column is taken out
    EXPECT_TRUE(rowsMatchTheMap(ctx));
    if (c.tableUnchanged) {
        EXPECT_EQ(ctx.rows.size(), size_t(c.rows));
        EXPECT_EQ(cellTexts(ctx, u"a"_s).first(), u"r0"_s);
        EXPECT_EQ(cellTexts(ctx, u"a"_s).last(), u"r"_s + QString::number(c.rows - 1));
    }
}

INSTANTIATE_TEST_SUITE_P(StageStop, StageStopCases,
    testing::Values(StopCase { "addColumnRowByRow", 100,
                        [] {
                            return std::make_unique<AddColumnConfig>(
                                formulaColumn(u"b"_s, u"=UPPER(COLUMN(\"a\"))"_s));
                        },
                        10, 10, false },
        // Enough rows for several batches on several threads where the machine has them.
        StopCase { "addColumnOnThreads", 140'000,
            [] {
                return std::make_unique<AddColumnConfig>(
                    formulaColumn(u"b"_s, u"=UPPER(COLUMN(\"a\"))"_s));
            },
            1, 1, false, false },
        StopCase { "filterRowByRow", 100,
            [] {
                auto config = std::make_unique<FilterConfig>();
                config->condition = leaf(u"a"_s, Operator::textContains, u"1"_s);
                return config;
            },
            2, 2, true },
        StopCase { "filterOnThreads", 140'000,
            [] {
                auto config = std::make_unique<FilterConfig>();
                config->condition = leaf(u"a"_s, Operator::textContains, u"1"_s);
                return config;
            },
            1, 1, true, false },
        StopCase { "sort", 50,
            [] {
                auto config = std::make_unique<SortConfig>();
                config->conditions = { SortBy { u"a"_s, false } };
                return config;
            },
            1, 1, true },
        StopCase { "group", 50,
            [] {
                return std::make_unique<GroupConfig>(QStringList { u"a"_s }, 1, 0, GroupMode::topn);
            },
            1, 1, true }),
    [](const testing::TestParamInfo<StopCase> &info) { return std::string(info.param.name); });

// --- Stages that send requests: the stop comes before the next request (group), and AI
// requests in flight are answered first (a web hook's is aborted: see webhook_limits_test).

class RequestStageStop : public AiStageFixture {
protected:
    static void SetUpTestSuite() { registerFunctions(); }
};

TEST_F(RequestStageStop, AiTextSendsNoChunkAfterTheStop)
{
    for (int i = 0; i < 3; ++i)
        service.queueReply(u"POST"_s, u"/v1/autofill"_s, { 200, fillReply({ u"x"_s }, 1) });
    RuntimeContext ctx = onPack(numberedRows(12));
    TableColumn column(u"AI"_s, ColumnType::text, u"ai"_s);
    AutofillConfig autofill;
    autofill.prompt = u"Say {::COLUMN:a}"_s;
    column.autofill = autofill;
    AddColumnConfig config(column);
    int refreshes = 0;
    EXPECT_TRUE(stopsOnRefresh(config, ctx, 1, &refreshes));
    EXPECT_EQ(autofillBodies().size(), 1u);
    EXPECT_EQ(ctx.columnIds(), QStringList { u"a"_s });
    EXPECT_TRUE(rowsMatchTheMap(ctx));
}

TEST_F(RequestStageStop, AiImagesFinishTheGroupInFlightAndStartNoOther)
{
    for (int i = 0; i < 5; ++i)
        service.queueReply(u"POST"_s, u"/v1/imagen"_s, { 200, imageReply(u"https://i/x.jpg"_s) });
    RuntimeContext ctx = onPack(numberedRows(5));
    TableColumn column(u"Image"_s, ColumnType::text, u"image"_s);
    ImagenConfig imagen;
    imagen.prompt = u"Draw {::COLUMN:a}"_s;
    column.imagen = imagen;
    AddColumnConfig config(column);
    int refreshes = 0;
    EXPECT_TRUE(stopsOnRefresh(config, ctx, 1, &refreshes));
    // A group is three requests at once: all three are answered, the next two never sent.
    EXPECT_EQ(service.requests(u"POST"_s, u"/v1/imagen"_s).size(), 3u);
    EXPECT_EQ(refreshes, 3);
    EXPECT_EQ(ctx.columnIds(), QStringList { u"a"_s });
}

TEST(WebhookStageStop, NoRowIsSentAfterTheStop)
{
    registerFunctions();
    LoopbackHttpServer server;
    server.setHandler("/echo", [](const LoopbackHttpServer::Request &) {
        return LoopbackHttpServer::Reply { 200, {}, "ok" };
    });
    TableColumn column(u"Hook"_s, ColumnType::text, u"hook"_s);
    WebhookConfig hook = WebhookConfig::defaultNew();
    hook.method = WebhookMethod::post;
    hook.url = server.address(u"/echo"_s);
    hook.body = u"{\"name\":\"{::COLUMN:a}\"}"_s;
    column.webhook = hook;
    AddColumnConfig config(column);
    RuntimeContext ctx = numberedRows(7);
    int refreshes = 0;
    EXPECT_TRUE(stopsOnRefresh(config, ctx, 2, &refreshes));
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(ctx.columnIds(), QStringList { u"a"_s });
    EXPECT_TRUE(rowsMatchTheMap(ctx));
}

} // namespace
