// A sign-in or sign-out makes a new pipeline store, which fills the formula function registry
// again, on the UI thread, while a run may have a filter, an added column or a group on its
// worker threads (a 401 opens the sign-in page over a run). The workers read the table they
// started with and the stage's result is the one of a run without the sign-in. The ordinary
// suite checks the results; the ThreadSanitizer build (make test SANITIZE=thread) checks that
// nothing is read while it is written.
#include "filter_test_support.h"
#include "formula/functions/function.h"
#include "pipeline/services/api_client.h"
#include "pipeline/services/global_account_service.h"
#include "pipeline/services/http_analytics_service.h"
#include "pipeline/services/local_pipeline_service.h"
#include "pipeline/services/memory_preference_store.h"
#include "pipeline/services/service_pack.h"
#include "pipeline/stages/add_column_config.h"
#include "pipeline/stages/filter_config.h"
#include "pipeline/stages/group_config.h"
#include "platform/parallel_ranges.h"
#include "stage_table.h"
#include "support/fake_service.h"

#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

using namespace plenwick;
using namespace plenwick::stage_table;
using namespace plenwick::filter_test;
using namespace Qt::StringLiterals;

namespace {

// More than two batches of rows for three workers, so the UI thread turns its event loop
// while workers evaluate.
constexpr int signInDuringRunRowCount = 120'000;
constexpr int threads = 3;

RuntimeContext signInDuringRunOrders()
{
    std::vector<ValueList> rows;
    rows.reserve(signInDuringRunRowCount);
    for (int r = 0; r < signInDuringRunRowCount; ++r)
        rows.push_back({ Value(u"Item %1 aB"_s.arg(r % 11)), Value(double(r % 97)) });
    return table({ { u"t"_s, ColumnType::text }, { u"n"_s, ColumnType::number } }, std::move(rows));
}

// A function that no stage here calls: registering and removing it publishes new tables
// under the running workers.
class Unused final : public FunctionI {
public:
    Value value(const Arguments &, const EvalContext &, CallState &) const override { return {}; }
};

struct SignInDuringRunCase {
    const char *name;
    std::function<std::shared_ptr<StageConfig>()> stage;
};

void PrintTo(const SignInDuringRunCase &c, std::ostream *out)
{
    *out << c.name;
}

class SignInDuringRun : public testing::TestWithParam<SignInDuringRunCase> {
protected:
    void SetUp() override
    {
        registerFunctions();
        client = std::make_shared<ApiClient>(service.baseAddress());
        prefs = std::make_shared<MemoryPreferenceStore>();
        pack = std::make_unique<ServicePack>(std::make_shared<LocalPipelineService>(prefs), nullptr,
            std::make_shared<GlobalAccountService>(*client), prefs, client, nullptr, nullptr,
            std::make_shared<HttpAnalyticsService>());
    }

    void TearDown() override { availableFunctions().remove(u"ZZUNUSED"_s); }

    // The stage's rows after a run on `threads` workers; with `signIns`, the UI thread signs
    // in and out, makes stores and changes the registry at every turn of its event loop.
    std::vector<ValueList> rowsAfterRun(bool signIns, int *turns = nullptr)
    {
        const ParallelismOverride parallelism(threads, 1);
        RuntimeContext ctx = signInDuringRunOrders();
        const std::shared_ptr<StageConfig> config = GetParam().stage();
        QTimer timer;
        timer.setInterval(0);
        int count = 0;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            runTask(pack->setToken(count % 2 == 0 ? u"token-%1"_s.arg(count) : QString()));
            LocalPipelineService copyStore(prefs);
            if (count % 2 == 0)
                std::make_shared<Unused>()->registerAs(u"ZZUNUSED"_s, false);
            else
                availableFunctions().remove(u"ZZUNUSED"_s);
            ++count;
        });
        if (signIns)
            timer.start();
        execute(*config, ctx);
        timer.stop();
        if (turns)
            *turns = count;
        std::vector<ValueList> rows;
        rows.reserve(ctx.rows.size());
        for (const TableRow &row : ctx.rows)
            rows.push_back(row.values);
        return rows;
    }

    FakeService service;
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<MemoryPreferenceStore> prefs;
    std::unique_ptr<ServicePack> pack;
};

TEST_P(SignInDuringRun, WorkersKeepTheirTableAndTheResultStands)
{
    const std::vector<ValueList> quiet = rowsAfterRun(false);
    int turns = 0;
    const std::vector<ValueList> signedIn = rowsAfterRun(true, &turns);
    EXPECT_GT(turns, 0) << "no sign-in happened during the run";
    EXPECT_EQ(pack->loggedIn(), turns % 2 == 1);
    ASSERT_EQ(signedIn.size(), quiet.size());
    for (size_t r = 0; r < quiet.size(); ++r)
        ASSERT_TRUE(sameValues(signedIn[r], quiet[r]))
            << "row " << r << ": " << describe(signedIn[r]).toStdString() << " vs "
            << describe(quiet[r]).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Parallel, SignInDuringRun,
    testing::Values(SignInDuringRunCase { "Filter",
                        [] {
                            auto config = std::make_shared<FilterConfig>();
                            config->condition = groupOf(u"AND"_s,
                                { leaf(u"t"_s, Operator::textContains, u"ab"_s, false),
                                    leaf(u"n"_s, Operator::numGt, u"40"_s) });
                            return config;
                        } },
        SignInDuringRunCase { "AddedColumn",
            [] {
                TableColumn column(u"total"_s, ColumnType::number, u"total"_s);
                column.formula = true;
                column.value = uR"(=COLUMN("n") * 2 + LEN(UPPER(COLUMN("t"))))"_s;
                return std::make_shared<AddColumnConfig>(std::move(column));
            } },
        SignInDuringRunCase { "GroupAggregation",
            [] {
                return std::make_shared<GroupConfig>(QStringList { u"t"_s }, 0, 0,
                    GroupMode::aggregation,
                    std::vector<AggColumn> {
                        AggColumn(u"sum"_s, GroupOperator::sum, u"n"_s, u"sum1"_s),
                        AggColumn(u"median"_s, GroupOperator::median, u"n"_s, u"median1"_s) });
            } }),
    [](const testing::TestParamInfo<SignInDuringRunCase> &info) {
        return std::string(info.param.name);
    });

} // namespace
