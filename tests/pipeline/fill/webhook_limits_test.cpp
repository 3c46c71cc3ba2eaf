#include "formula/functions/function_table.h"
#include "pipeline/fill/webhook_caller.h"
#include "pipeline/model/runtime_context.h"
#include "support/loopback_http_server.h"
#include "support/run_task.h"
#include "webhook_one_row.h"

#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>

using namespace plenwick;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Reply = LoopbackHttpServer::Reply;
using Request = LoopbackHttpServer::Request;

namespace {

// --- The stored times as a run uses them.

struct ClampCase {
    const char *name;
    int64_t stored;
    int64_t run;
};

void PrintTo(const ClampCase &c, std::ostream *out)
{
    *out << c.name;
}

class TimeoutClamp : public testing::TestWithParam<ClampCase> {};

TEST_P(TimeoutClamp, IsHeldToTheEditorsRange)
{
    WebhookConfig config = WebhookConfig::defaultNew();
    config.timeout = GetParam().stored;
    EXPECT_EQ(config.timeoutWhenRun(), GetParam().run);
    EXPECT_EQ(config.timeout, GetParam().stored) << "the stored value stays";
}

INSTANTIATE_TEST_SUITE_P(WebhookLimits, TimeoutClamp,
    testing::Values(ClampCase { "negative", -5, 200 }, ClampCase { "zero", 0, 200 },
        ClampCase { "belowTheFloor", 199, 200 }, ClampCase { "floor", 200, 200 },
        ClampCase { "inside", 5000, 5000 }, ClampCase { "offTheStep", 1234, 1234 },
        ClampCase { "ceiling", 10'000, 10'000 }, ClampCase { "aboveTheCeiling", 10'001, 10'000 },
        ClampCase { "days", 3 * 24 * 3600 * 1000LL, 10'000 },
        ClampCase { "largest", INT64_MAX, 10'000 }),
    [](const auto &info) { return std::string(info.param.name); });

class SleepClamp : public testing::TestWithParam<ClampCase> {};

TEST_P(SleepClamp, IsHeldToTheEditorsRange)
{
    WebhookConfig config = WebhookConfig::defaultNew();
    config.sleep = GetParam().stored;
    EXPECT_EQ(config.sleepWhenRun(), GetParam().run);
    EXPECT_EQ(config.sleep, GetParam().stored) << "the stored value stays";
}

INSTANTIATE_TEST_SUITE_P(WebhookLimits, SleepClamp,
    testing::Values(ClampCase { "smallest", INT64_MIN, 0 }, ClampCase { "negative", -1, 0 },
        ClampCase { "none", 0, 0 }, ClampCase { "inside", 700, 700 },
        ClampCase { "ceiling", 2000, 2000 }, ClampCase { "aboveTheCeiling", 2001, 2000 },
        ClampCase { "days", 3 * 24 * 3600 * 1000LL, 2000 }),
    [](const auto &info) { return std::string(info.param.name); });

// --- What a run does with them.

using webhook_test::oneRow;

class WebhookLimits : public testing::Test {
protected:
    static void SetUpTestSuite() { registerFunctions(); }

    WebhookConfig hookAt(const char *path) const
    {
        WebhookConfig config = WebhookConfig::defaultNew();
        config.url = server.address(QString::fromLatin1(path));
        return config;
    }

    QString execute(const WebhookConfig &config)
    {
        return runTask(caller.execute(context, config, context.rows[0]));
    }

    // Asks the run to stop from the event loop, as a click on Cancel would, once `path` has
    // been asked for.
    void cancelWhenAsked(const QByteArray &path, Reply reply)
    {
        server.setHandler(path, [this, reply](const Request &) {
            QTimer::singleShot(0, [this] { context.requestStop(); });
            return reply;
        });
    }

    LoopbackHttpServer server;
    RuntimeContext context = oneRow();
    WebhookCaller caller;
};

TEST_F(WebhookLimits, AStoredTimeoutBelowTheFloorIsRaisedToIt)
{
    server.setReply("/slow", { 200, {}, "in time", 100ms });
    WebhookConfig hook = hookAt("/slow");
    hook.timeout = 20; // would cut the reply off; a run waits 200 ms
    EXPECT_EQ(execute(hook), u"in time"_s);
    EXPECT_EQ(runTask(caller.call(hook, {})), (WebhookReply { 200, "in time" }))
        << "the test request uses the same floor";
}

TEST_F(WebhookLimits, TheTimeOutTextNamesTheTimeThatWasWaited)
{
    server.setReply("/late", { 200, {}, "late", 3s });
    WebhookConfig hook = hookAt("/late");
    hook.timeout = 1;
    EXPECT_EQ(execute(hook), u"the request timed out after 200 ms"_s);
}

TEST_F(WebhookLimits, CancelAbortsARequestThatIsNeverAnswered)
{
    cancelWhenAsked("/never", { 200, {}, "never", 1h });
    WebhookConfig hook = hookAt("/never");
    hook.timeout = 10'000;
    hook.sleep = 2000;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(execute(hook), RunStopped);
    // Neither the time-out nor the sleep was waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(WebhookLimits, CancelCutsTheSleepShort)
{
    server.setHandler("/quick", [this](const Request &) {
        // Well after the answer, inside the sleep.
        QTimer::singleShot(300ms, [this] { context.requestStop(); });
        return Reply { 200, {}, "quick" };
    });
    WebhookConfig hook = hookAt("/quick");
    hook.sleep = 60'000; // 2 s when run
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(execute(hook), RunStopped);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1900ms);
}

TEST_F(WebhookLimits, ACallerOfAStoppedRunFillsNothing)
{
    // The stage checks the flag before each row; a caller asked all the same fills nothing.
    server.setReply("/x", { 200, {}, "x" });
    context.requestStop();
    EXPECT_THROW(execute(hookAt("/x")), RunStopped);
}

TEST_F(WebhookLimits, TheTestRequestIsNotStoppedByARun)
{
    context.requestStop();
    server.setReply("/t", { 200, {}, "t" });
    EXPECT_EQ(runTask(caller.call(hookAt("/t"), {})).body, "t");
}

} // namespace
