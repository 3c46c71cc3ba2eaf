/*
 * Checks how ApiClient sends requests and what it does with each kind of answer: it repeats a 503
 * after growing waits, opens the sign-in page once for a 401, shows some error bodies in a dialog
 * and throws TransportError when no complete answer comes. The fixture links a FakeService, which
 * replies from a queue or a fixed answer, with a page that records dialogs. Tests go through send,
 * then compare requests, waits and page events. One test at the end uses real waits.
 */
#include "pipeline/services/api_client.h"
#include "pipeline/services/transport_error.h"
#include "support/fake_service.h"
#include "support/qstring_print.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Readable failure messages; ADL finds these beside QString and QByteArray.
static void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"' << bytes.toStdString() << '"';
}

namespace plenwick {
namespace {

using Waits = std::vector<std::chrono::milliseconds>;

class ApiClientTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The waits between repeats are recorded instead of slept.
        client.client().setWait([this](std::chrono::milliseconds delay) -> QCoro::Task<void> {
            // The hook returns straight after noting the delay, so a test sees the exact waits
            // without spending the time.
            waits.push_back(delay);
            co_return;
        });
    }

    // Lets a parameterised test choose the method by name. Only POST passes the body on, and a
    // name other than GET or POST is sent as DELETE.
    ApiReply send(const QByteArray &method, const QString &path, const QString &body = {})
    {
        if (method == "GET")
            return runTask(client.get(page, path));
        if (method == "POST")
            return runTask(client.post(page, path, body));
        return runTask(client.deleteResource(page, path));
    }

    // Declared before the client, so the client is gone before the service stops.
    FakeService service;
    ApiClient client { service.baseAddress() };
    RecordingPageContext page;
    Waits waits;
};

// Without a token the header is still there, holding "Bearer " with its blank. Clearing the token
// goes back to that form.
TEST_F(ApiClientTest, HeadersCarryTheTokenAndTheJsonType)
{
    EXPECT_EQ(client.headers(),
        (HttpHeaders { { "Authorization", "Bearer " }, { "Content-Type", "application/json" } }));
    client.setToken(u"abc"_s);
    EXPECT_EQ(client.headers().value("Authorization"), "Bearer abc");
    client.setToken({});
    EXPECT_EQ(client.headers().value("Authorization"), "Bearer ");
}

TEST_F(ApiClientTest, SignedOutEveryMethodSendsBearerAlone)
{
    for (const QByteArray method : { "GET", "POST", "DELETE" })
        send(method, u"/v1/anything"_s, u"{}"_s);
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 3u);
    // HTTP drops the blank that ends a field value, so "Bearer " arrives as "Bearer".
    for (const auto &request : requests) {
        EXPECT_EQ(request.header(u"Authorization"_s), u"Bearer"_s) << request.method.toStdString();
        EXPECT_EQ(request.header(u"Content-Type"_s), u"application/json"_s);
    }
}

// The body holds a letter outside ASCII, so the comparison also shows that text is sent as UTF-8.
TEST_F(ApiClientTest, SignedInRequestsCarryTheTokenAndTheBody)
{
    client.setToken(u"session-1"_s);
    service.setReply(u"POST"_s, u"/v1/pipelines"_s, { 200, "{\"ok\":true}" });
    const ApiReply reply = send("POST", u"/v1/pipelines"_s, u"{\"id\":\"äbc\"}"_s);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, u"{\"ok\":true}"_s);
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, u"POST"_s);
    EXPECT_EQ(requests[0].path, u"/v1/pipelines"_s);
    EXPECT_EQ(requests[0].header(u"Authorization"_s), u"Bearer session-1"_s);
    EXPECT_EQ(QString::fromUtf8(requests[0].body), u"{\"id\":\"äbc\"}"_s);
}

// For a given method and status, whether the reply's body must be shown as an error.
struct DialogCase {
    const char *method;
    int status;
    bool dialog;
};

void PrintTo(const DialogCase &c, std::ostream *os)
{
    *os << c.method << ' ' << c.status;
}

// Gives names such as "GET404". Method and status together differ in each case, which keeps the
// names unique.
std::string dialogCaseName(const testing::TestParamInfo<DialogCase> &info)
{
    return std::string(info.param.method) + std::to_string(info.param.status);
}

class ApiClientDialogs : public ApiClientTest, public testing::WithParamInterface<DialogCase> {};

// Whether or not a dialog appears, the caller gets the reply, after a single request and no
// sign-in. 401 and 503 are left out of the cases, because they lead to further requests.
TEST_P(ApiClientDialogs, ShowTheBodyByMethodAndStatusThenHandTheReplyBack)
{
    const DialogCase &c = GetParam();
    // The status is part of the body, so a dialog showing some other text would be noticed.
    const QByteArray body = "answer " + QByteArray::number(c.status);
    service.setReply(QString::fromLatin1(c.method), u"/v1/case"_s, { c.status, body });

    const ApiReply reply = send(c.method, u"/v1/case"_s, u"{}"_s);

    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.body, QString::fromLatin1(body));
    EXPECT_EQ(page.errors, c.dialog ? QStringList { QString::fromLatin1(body) } : QStringList {});
    EXPECT_EQ(service.requestCount(), 1);
    EXPECT_EQ(page.signInCount, 0);
}

// GET shows a dialog from 500 up, POST and DELETE already from 400. The pairs 499 and 500 for GET,
// and 399 and 400 for POST, pin down the two borders.
INSTANTIATE_TEST_SUITE_P(ByMethodAndStatus, ApiClientDialogs,
    testing::Values(DialogCase { "GET", 200, false }, DialogCase { "GET", 404, false },
        DialogCase { "GET", 499, false }, DialogCase { "GET", 500, true },
        DialogCase { "GET", 502, true }, DialogCase { "POST", 200, false },
        DialogCase { "POST", 399, false }, DialogCase { "POST", 400, true },
        DialogCase { "POST", 404, true }, DialogCase { "POST", 500, true },
        DialogCase { "DELETE", 202, false }, DialogCase { "DELETE", 400, true },
        DialogCase { "DELETE", 404, true }, DialogCase { "DELETE", 500, true }),
    dialogCaseName);

// One send and three repeats make four; the fifth reply stays in the queue. Each wait is half as
// long again as the one before: 500, 750, 1125 ms. Only the last body is shown, since the earlier
// ones were followed by another try.
TEST_F(ApiClientTest, A503SentFourTimesWaitsBetweenThenShowsTheLastBody)
{
    for (const QByteArray body : { "busy 1", "busy 2", "busy 3", "busy 4", "never sent" })
        service.queueReply(u"GET"_s, u"/v1/pipelines"_s, { 503, body });

    const ApiReply reply = send("GET", u"/v1/pipelines"_s);

    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(reply.body, u"busy 4"_s);
    EXPECT_EQ(service.requests(u"GET"_s, u"/v1/pipelines"_s).size(), 4u);
    EXPECT_EQ(waits, (Waits { 500ms, 750ms, 1125ms }));
    EXPECT_EQ(page.errors, QStringList { u"busy 4"_s });
}

class ApiClientRepeats : public ApiClientTest, public testing::WithParamInterface<const char *> {};

TEST_P(ApiClientRepeats, A503ThenA200ReturnsThe200WithoutADialog)
{
    const QString method = QString::fromLatin1(GetParam());
    client.setToken(u"t1"_s);
    // Queued replies are used in order, so the first send gets the 503 and the repeat gets the
    // 200.
    service.queueReply(method, u"/v1/runtimes/abc123"_s, { 503, "busy" });
    service.queueReply(method, u"/v1/runtimes/abc123"_s, { 200, "{\"limit\":5}" });

    const ApiReply reply = send(GetParam(), u"/v1/runtimes/abc123"_s, u"{\"a\":1}"_s);

    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, u"{\"limit\":5}"_s);
    EXPECT_TRUE(page.errors.isEmpty());
    EXPECT_EQ(waits, (Waits { 500ms }));
    // The repeat is the same request: method, address, headers and body.
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].method, requests[0].method);
    EXPECT_EQ(requests[1].path, requests[0].path);
    EXPECT_EQ(requests[1].header(u"Authorization"_s), u"Bearer t1"_s);
    EXPECT_EQ(requests[1].body, requests[0].body);
}

INSTANTIATE_TEST_SUITE_P(EveryMethod, ApiClientRepeats, testing::Values("GET", "POST", "DELETE"),
    [](const testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

// The headers must be built anew for the second send, or it would go out with the token from
// before the sign-in. A POST answered with 500 would normally open a dialog, but the reply that
// follows a sign-in is only returned.
TEST_F(ApiClientTest, A401OpensSignInThenSendsOnceMoreWithTheNewTokenAndNoDialog)
{
    service.queueReply(u"POST"_s, u"/v1/autofill"_s, { 401, "who are you" });
    service.queueReply(u"POST"_s, u"/v1/autofill"_s, { 500, "broken" });
    // Stands in for a user who signs in: the token changes while the sign-in page is open.
    page.onSignIn = [this] { client.setToken(u"fresh-token"_s); };

    const ApiReply reply = send("POST", u"/v1/autofill"_s, u"{}"_s);

    EXPECT_EQ(reply.status, 500);
    EXPECT_EQ(reply.body, u"broken"_s);
    EXPECT_EQ(page.events, QStringList { u"openSignIn"_s });
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header(u"Authorization"_s), u"Bearer"_s);
    EXPECT_EQ(requests[1].header(u"Authorization"_s), u"Bearer fresh-token"_s);
}

// The fixed reply answers 401 to each send. The second 401 is returned instead of opening sign-in
// again, which would otherwise go on without end.
TEST_F(ApiClientTest, A401ClosedWithoutSigningInRepeatsWithTheOldTokenOnce)
{
    client.setToken(u"stale"_s);
    service.setReply(u"GET"_s, u"/v1/accounts/me"_s, { 401, "expired" });

    const ApiReply reply = send("GET", u"/v1/accounts/me"_s);

    EXPECT_EQ(reply.status, 401);
    EXPECT_EQ(page.signInCount, 1);
    EXPECT_TRUE(page.errors.isEmpty());
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].header(u"Authorization"_s), u"Bearer stale"_s);
}

// With the page gone, the 401 still leads to a second send, but sign-in is not opened. The 500,
// which would show a dialog for a POST, is only returned.
TEST_F(ApiClientTest, AGonePageGetsNoDialogsButTheReplyComesBack)
{
    page.alive = false;
    service.queueReply(u"GET"_s, u"/v1/pipelines"_s, { 401, "who" });
    service.queueReply(u"GET"_s, u"/v1/pipelines"_s, { 200, "[]" });
    service.setReply(u"POST"_s, u"/v1/pipelines"_s, { 500, "broken" });

    EXPECT_EQ(send("GET", u"/v1/pipelines"_s).status, 200);
    EXPECT_EQ(send("POST", u"/v1/pipelines"_s, u"{}"_s).status, 500);
    EXPECT_TRUE(page.events.isEmpty());
}

// A failed connection is not treated like a 503: there is no wait and no repeat, and the error
// goes to the caller without a dialog.
TEST_F(ApiClientTest, ARefusedConnectionFailsAtOnce)
{
    service.stop();
    EXPECT_THROW(send("GET", u"/v1/pipelines"_s), TransportError);
    EXPECT_TRUE(waits.empty());
    EXPECT_TRUE(page.events.isEmpty());
}

// A status line followed by a closed connection is no answer: the body never came.
TEST_F(ApiClientTest, AConnectionCutAfterTheStatusFailsAtOnce)
{
    // The first reply is cut off; the second is there so that a repeat would succeed and be
    // noticed. A POST may already have taken effect on the server, so sending it twice could do
    // the work twice.
    service.queueReply(u"POST"_s, u"/v1/pipelines"_s, { 200, "[1, 2, 3]", 0ms, /*drop=*/true });
    service.queueReply(u"POST"_s, u"/v1/pipelines"_s, { 200, "not sent" });

    EXPECT_THROW(send("POST", u"/v1/pipelines"_s, u"{}"_s), TransportError);

    EXPECT_EQ(service.requestCount(), 1);
    EXPECT_TRUE(waits.empty());
    EXPECT_TRUE(page.events.isEmpty());
}

// The constructor accepts the text, and the failure comes with the first request.
TEST_F(ApiClientTest, AnAddressThatDoesNotParseFails)
{
    ApiClient broken(u"no address at all"_s);
    EXPECT_THROW(runTask(broken.get(page, u"/v1/pipelines"_s)), TransportError);
    EXPECT_TRUE(page.events.isEmpty());
}

// Checks the default of 60 s before shortening it. The service holds its reply for 30 s against a
// limit of 200 ms, so the limit is what ends the request. A time-out is not repeated either.
TEST_F(ApiClientTest, AStalledReplyTimesOutAsATransportError)
{
    EXPECT_EQ(client.client().timeout(), 60s);
    client.client().setTimeout(200ms);
    service.queueReply(u"GET"_s, u"/v1/pipelines"_s, { 200, "[]", 30s });

    try {
        send("GET", u"/v1/pipelines"_s);
        ADD_FAILURE() << "no time-out";
    } catch (const TransportError &error) {
        EXPECT_STREQ(error.what(), "request timed out");
    }
    EXPECT_EQ(service.requestCount(), 1);
    EXPECT_TRUE(waits.empty());
    EXPECT_TRUE(page.events.isEmpty());
}

// An error text may end up in a log or on screen, so it must not carry the request's headers.
TEST_F(ApiClientTest, TheTokenNeverAppearsInATransportError)
{
    client.setToken(u"secret-token"_s);
    service.stop();
    try {
        send("GET", u"/v1/pipelines"_s);
        ADD_FAILURE() << "no error";
    } catch (const TransportError &error) {
        EXPECT_EQ(std::string(error.what()).find("secret-token"), std::string::npos);
    }
}

// The argument counts from 0 for the first repeat: 500 x 1.5 = 750 and 750 x 1.5 = 1125.
TEST(RetryingClient, RepeatDelaysGrowByHalf)
{
    EXPECT_EQ(RetryingClient::repeatDelay(0), 500ms);
    EXPECT_EQ(RetryingClient::repeatDelay(1), 750ms);
    EXPECT_EQ(RetryingClient::repeatDelay(2), 1125ms);
}

// The one run at real timing: the service sees the sends at least the waits apart.
TEST(RetryingClient, RealWaitsSpaceTheRepeats)
{
    // Built without the fixture, whose hook would skip the waits. The run takes at least 500 + 750
    // + 1125 = 2375 ms.
    FakeService service;
    ApiClient client(service.baseAddress());
    RecordingPageContext page;
    for (int i = 0; i < 4; ++i)
        service.queueReply(u"GET"_s, u"/v1/pipelines"_s, { 503, "busy" });

    EXPECT_EQ(runTask(client.get(page, u"/v1/pipelines"_s)).status, 503);

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 4u);
    const Waits expected { 500ms, 750ms, 1125ms };
    // Four requests have three gaps between them, one for each expected wait.
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(
            requests[i + 1].receivedAt - requests[i].receivedAt);
        // Only a lower bound: a busy machine can make a gap longer, but not shorter than the wait.
        EXPECT_GE(gap, expected[i]) << "before repeat " << i;
    }
}

} // namespace
} // namespace plenwick
