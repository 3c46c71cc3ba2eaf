#include "pipeline/services/api_client.h"
#include "pipeline/services/capped_reply.h"
#include "pipeline/services/http_analytics_service.h"
#include "pipeline/services/identity_client.h"
#include "pipeline/services/identity_error.h"
#include "pipeline/services/identity_flows.h"
#include "pipeline/services/transport_error.h"
#include "support/filler_server.h"
#include "support/peak_memory.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"
#include "support/thread_sanitizer.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;

namespace plenwick {
namespace {

using test::FillerServer;
using test::peakMemory;
using test::resetPeakMemory;

constexpr qint64 mebibyte = replyCaps::mebibyte;
// Far beyond every cap and beyond what a capped read may hold: a client that read it whole
// would show in the counts below. The server makes it as it sends, so its size costs nothing.
constexpr qint64 hugeReply = 256 * mebibyte;
// What may pass between the server and the client's cap: the loopback socket's buffers on
// both sides and the network layer's read buffer.
constexpr qint64 inFlightSlack = 16 * mebibyte;

// --- The helper alone: the cap's edge ------------------------------------------------------

struct CapCase {
    const char *name;
    qint64 size;
    bool chunked;
    bool accepted;
};

void PrintTo(const CapCase &c, std::ostream *os)
{
    *os << c.name;
}

class CappedReplies : public testing::TestWithParam<CapCase> {};

QCoro::Task<QByteArray> fetchCapped(
    QNetworkAccessManager &network, QUrl url, qint64 cap, bool *exceeded)
{
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
    CappedReply body(*reply, cap);
    co_await qCoro(reply.get()).waitForFinished();
    *exceeded = body.exceeded();
    co_return body.takeBody();
}

TEST_P(CappedReplies, HoldABodyUpToTheCapAndStopOneByteMore)
{
    const CapCase &c = GetParam();
    FillerServer server(c.size, c.chunked);
    QNetworkAccessManager network;
    bool exceeded = false;
    const QByteArray body
        = runTask(fetchCapped(network, QUrl(server.address(u"/body"_s)), mebibyte, &exceeded));
    EXPECT_EQ(exceeded, !c.accepted);
    if (c.accepted) {
        EXPECT_EQ(body.size(), c.size);
        EXPECT_EQ(body.count('x'), c.size);
    } else {
        EXPECT_TRUE(body.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(CappedReply, CappedReplies,
    testing::Values(CapCase { "empty", 0, false, true },
        CapCase { "atTheCapWithALength", mebibyte, false, true },
        CapCase { "atTheCapChunked", mebibyte, true, true },
        CapCase { "oneByteOverWithALength", mebibyte + 1, false, false },
        CapCase { "oneByteOverChunked", mebibyte + 1, true, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CappedReply, NamesItsCapInWholeUnits)
{
    EXPECT_EQ(CappedReply::sizeText(replyCaps::service), u"32 MiB"_s);
    EXPECT_EQ(CappedReply::sizeText(replyCaps::analytics), u"1 MiB"_s);
    EXPECT_EQ(CappedReply::sizeText(512 * 1024), u"512 KiB"_s);
    EXPECT_EQ(CappedReply::sizeText(1000), u"1000 bytes"_s);
}

// --- Each client offered 100 MiB ----------------------------------------------------------

enum class Peer { rest, identity, analytics };

struct HugeCase {
    const char *name;
    Peer peer;
    bool chunked;
};

void PrintTo(const HugeCase &c, std::ostream *os)
{
    *os << c.name;
}

// Sends one request of the peer's client to the server. Returns the text the caller is
// given, "" when the client reports nothing (analytics), and the cap that applies.
QString refusalText(const HugeCase &c, const FillerServer &server, qint64 *cap)
{
    switch (c.peer) {
    case Peer::rest: {
        *cap = replyCaps::service;
        ApiClient client(server.baseAddress());
        RecordingPageContext page;
        try {
            runTask(client.get(page, u"/v1/pipelines"_s));
        } catch (const TransportError &error) {
            EXPECT_TRUE(page.errors.isEmpty());
            return QString::fromUtf8(error.what());
        }
        ADD_FAILURE() << "the reply was taken";
        return {};
    }
    case Peer::identity: {
        *cap = replyCaps::service;
        IdentityClient client(server.baseAddress());
        IdentityFlows flows(&client);
        try {
            runTask(flows.createLoginFlow());
        } catch (const IdentityError &error) {
            EXPECT_TRUE(error.isConnectionFailure());
            return error.signUpText();
        }
        ADD_FAILURE() << "the reply was taken";
        return {};
    }
    case Peer::analytics: {
        *cap = replyCaps::analytics;
        AnalyticsOptions options;
        options.endpoint = server.address(u"/collect"_s);
        options.applicationId = u"app-1"_s;
        HttpAnalyticsService analytics(options);
        runTask(analytics.init());
        EXPECT_TRUE(analytics.sending());
        // Dropped quietly: nothing reaches the caller, the send counts as failed.
        EXPECT_NO_THROW(runTask(analytics.logEvent(u"AppInit"_s)));
        EXPECT_EQ(analytics.failedSends(), 1);
        EXPECT_EQ(analytics.events().size(), 1u);
        return {};
    }
    }
    return {};
}

class HugeReplies : public testing::TestWithParam<HugeCase> {};

TEST_P(HugeReplies, AreStoppedAtTheCapInBoundedMemory)
{
    const HugeCase &c = GetParam();
    FillerServer server(hugeReply, c.chunked);
    resetPeakMemory();
    const qint64 peakBefore = peakMemory();
    qint64 cap = 0;
    const QString text = refusalText(c, server, &cap);
    if (c.peer != Peer::analytics) {
        EXPECT_EQ(text,
            u"The reply is larger than %1, so it was not read."_s.arg(CappedReply::sizeText(cap)));
    }
    EXPECT_EQ(server.requestCount(), 1); // never repeated
    // The connection was closed near the cap (a length over it is refused before the body),
    // and the process never held the reply.
    EXPECT_LT(server.bytesSent(), cap + inFlightSlack);
    // A body without a length grows as it comes, and the allocator may copy a grown buffer
    // once, so the process holds at most about twice the cap. ThreadSanitizer keeps a shadow
    // of all memory the program touches, so there the process's peak says nothing of it.
    if (!test::underThreadSanitizer) {
        EXPECT_LT(peakMemory() - peakBefore, 2 * cap + inFlightSlack);
    }
}

INSTANTIATE_TEST_SUITE_P(ReplyCaps, HugeReplies,
    testing::Values(HugeCase { "restWithALength", Peer::rest, false },
        HugeCase { "restChunked", Peer::rest, true },
        HugeCase { "identityWithALength", Peer::identity, false },
        HugeCase { "identityChunked", Peer::identity, true },
        HugeCase { "analyticsWithALength", Peer::analytics, false },
        HugeCase { "analyticsChunked", Peer::analytics, true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ReplyCaps, AReplyUnderTheCapIsReadWhole)
{
    FillerServer server(2 * mebibyte, true);
    ApiClient client(server.baseAddress());
    RecordingPageContext page;
    const ApiReply reply = runTask(client.get(page, u"/v1/pipelines"_s));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body.size(), 2 * mebibyte);
    EXPECT_EQ(client.client().replyCap(), replyCaps::service);
}

} // namespace
} // namespace plenwick
