/*
 * Checks when HttpAnalyticsService records an event, when it also posts it, and that the API key
 * appears nowhere but in its header. The fixture installs a Qt message handler that collects what
 * is logged during a test and searches it for the key afterwards. A service must be initialised
 * before it takes events. The endpoint in its options then decides whether events are sent or just
 * recorded.
 */
#include "pipeline/services/http_analytics_service.h"
#include "platform/json_writer.h"
#include "support/fake_service.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace plenwick {
namespace {

// Distinctive enough that finding it in a log line or a body can only mean the key was put there.
const QString secretKey = u"key-SECRET-91c4"_s;

// Everything the program prints while a test runs.
QStringList &printed()
{
    // Qt's message handler is a plain function and can't reach the fixture, so the lines live in a
    // static list.
    static QStringList lines;
    return lines;
}

void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    printed().append(message);
}

class AnalyticsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The list outlives each test, so lines from an earlier one are removed first.
        printed().clear();
        previousHandler = qInstallMessageHandler(capture);
        service.setReply(u"POST"_s, u"/collect"_s, { 200, "{}" });
    }

    // Runs after each test of this fixture and those derived from it. The service under test is
    // local to the test body and already destroyed, so messages from its destructor are searched
    // too.
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        for (const QString &line : printed())
            EXPECT_FALSE(line.contains(secretKey)) << line.toStdString();
    }

    // Everything but the endpoint is filled in, so the endpoint alone decides whether events are
    // sent.
    AnalyticsOptions options(const QString &endpoint) const
    {
        AnalyticsOptions options;
        options.endpoint = endpoint;
        options.applicationId = u"app-1"_s;
        options.apiKey = secretKey;
        options.projectId = u"project-1"_s;
        options.measurementId = u"m-1"_s;
        return options;
    }

    QtMessageHandler previousHandler = nullptr;
    FakeService service;
};

// The event is refused outright: it is neither recorded nor kept to be sent after a later init.
TEST_F(AnalyticsTest, LogEventBeforeInitFails)
{
    HttpAnalyticsService analytics(options(service.baseAddress() + u"/collect"_s));
    EXPECT_THROW(runTask(analytics.logEvent(u"AppInit"_s)), AnalyticsError);
    EXPECT_TRUE(analytics.events().empty());
    EXPECT_EQ(service.requestCount(), 0);
}

// Recording does not depend on sending, so events can be inspected without any endpoint.
TEST_F(AnalyticsTest, WithoutOptionsEventsAreRecordedAndNothingIsSent)
{
    HttpAnalyticsService analytics;
    runTask(analytics.init());
    EXPECT_TRUE(analytics.initialised());
    EXPECT_FALSE(analytics.sending());
    runTask(analytics.logEvent(u"AppInit"_s));
    runTask(analytics.logEvent(u"OpenShared"_s, { { u"uid"_s, u"u-42"_s } }));
    ASSERT_EQ(analytics.events().size(), 2u);
    EXPECT_EQ(analytics.events()[0].name, u"AppInit"_s);
    EXPECT_TRUE(analytics.events()[0].parameters.isEmpty());
    EXPECT_EQ(analytics.events()[1].parameters.value(u"uid"_s).toString(), u"u-42"_s);
    EXPECT_EQ(service.requestCount(), 0);
}

TEST_F(AnalyticsTest, WithOptionsEachEventIsPostedWithTheKeyInAHeaderOnly)
{
    HttpAnalyticsService analytics(options(service.baseAddress() + u"/collect"_s));
    runTask(analytics.init());
    EXPECT_TRUE(analytics.sending());
    runTask(analytics.logEvent(u"StageAdded"_s, { { u"type"_s, u"StageType.addColumn"_s } }));
    const auto requests = service.requests(u"POST"_s, u"/collect"_s);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header(u"X-Api-Key"_s), secretKey);
    EXPECT_EQ(requests[0].header(u"Authorization"_s), u""_s);
    const Json body = requests[0].json();
    EXPECT_EQ(body["name"], "StageAdded");
    EXPECT_EQ(body["parameters"], Json({ { "type", "StageType.addColumn" } }));
    EXPECT_EQ(body["applicationId"], "app-1");
    EXPECT_EQ(body["measurementId"], "m-1");
    EXPECT_FALSE(requests[0].body.contains(secretKey.toUtf8()));
    EXPECT_EQ(analytics.failedSends(), 0);
}

// Two kinds of failure count alike: an address with no reply prepared for it, then a connection
// refused by the stopped service. Both events stay recorded.
TEST_F(AnalyticsTest, AFailedSendIsCountedAndDoesNotFail)
{
    HttpAnalyticsService analytics(options(service.baseAddress() + u"/elsewhere"_s));
    runTask(analytics.init());
    runTask(analytics.logEvent(u"OpenEditor"_s));
    EXPECT_EQ(analytics.failedSends(), 1);
    service.stop();
    runTask(analytics.logEvent(u"OpenSettings"_s));
    EXPECT_EQ(analytics.failedSends(), 2);
    EXPECT_EQ(analytics.events().size(), 2u);
}

class RefusedEndpoints : public AnalyticsTest, public testing::WithParamInterface<QString> {};

// A refused endpoint acts like missing options: init succeeds and events are recorded. failedSends
// stays 0 because no send is tried.
TEST_P(RefusedEndpoints, SendNothing)
{
    HttpAnalyticsService analytics(options(GetParam()));
    runTask(analytics.init());
    EXPECT_TRUE(analytics.initialised());
    EXPECT_FALSE(analytics.sending());
    runTask(analytics.logEvent(u"AppInit"_s));
    EXPECT_EQ(analytics.events().size(), 1u);
    EXPECT_EQ(analytics.failedSends(), 0);
}

// A key must not travel in clear, so plain HTTP serves only a loopback endpoint.
INSTANTIATE_TEST_SUITE_P(Endpoints, RefusedEndpoints,
    testing::Values(u"http://analytics.example.com/collect"_s, u"ftp://127.0.0.1/collect"_s,
        u"not a url"_s, u"/collect"_s));

} // namespace
} // namespace plenwick
