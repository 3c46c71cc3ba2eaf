// What a web hook's reply may cost: a body that never ends, a body that streams just slowly
// enough to stay under the cap, and bodies in content codings, asked for or not.
#include "formula/functions/function_table.h"
#include "pipeline/fill/webhook_caller.h"
#include "pipeline/model/runtime_context.h"
#include "support/encoded_reply_server.h"
#include "support/filler_server.h"
#include "support/peak_memory.h"
#include "support/run_task.h"
#include "webhook_one_row.h"

#include <QRandomGenerator>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>

using namespace plenwick;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace webhook_bounds {
namespace {

using test::EncodedReplyServer;
using test::FillerServer;
using test::gzipped;
using test::peakMemory;
using test::resetPeakMemory;

constexpr qint64 mebibyte = 1024 * 1024;
// Far more than any cap: as good as endless for one request.
constexpr qint64 endless = qint64(1) << 40;
// What may pass the cap on its way: the loopback socket's buffers and Qt's read buffer, and
// one copy of a grown body.
constexpr qint64 slack = WebhookCaller::maxBodyBytes + 32 * mebibyte;

using webhook_test::oneRow;

// Text from random bytes in hexadecimal: it packs to about half its size, too little for Qt to
// take it for a decompression bomb.
QByteArray looselyPackedText(qint64 size)
{
    QByteArray random(size / 2, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    return random.toHex().left(size);
}

struct StreamCase {
    const char *name;
    std::chrono::milliseconds pause; // between 64 KiB blocks of an endless chunked body
    QString cell;
};

void PrintTo(const StreamCase &c, std::ostream *out)
{
    *out << c.name;
}

class EndlessBodies : public testing::TestWithParam<StreamCase> {
protected:
    static void SetUpTestSuite() { registerFunctions(); }
};

TEST_P(EndlessBodies, EndTheRowWithinTheTimeoutInBoundedMemory)
{
    const StreamCase &c = GetParam();
    FillerServer server(endless, true);
    server.setPause(c.pause);
    RuntimeContext context = oneRow();
    WebhookConfig hook = WebhookConfig::defaultNew();
    hook.url = server.address(u"/stream"_s);
    hook.timeout = 1000;
    WebhookCaller caller;

    resetPeakMemory();
    const qint64 peakBefore = peakMemory();
    const auto started = std::chrono::steady_clock::now();
    const QString cell = runTask(caller.execute(context, hook, context.rows[0]));
    const auto took = std::chrono::steady_clock::now() - started;

    EXPECT_EQ(cell, c.cell);
    EXPECT_LT(took, 1500ms);
    EXPECT_LT(peakMemory() - peakBefore, WebhookCaller::maxBodyBytes + slack);
    EXPECT_LT(server.bytesSent(), WebhookCaller::maxBodyBytes + slack);
}

INSTANTIATE_TEST_SUITE_P(WebhookReplyBounds, EndlessBodies,
    testing::Values(
        // Cut off at the cap long before the time-out.
        StreamCase { "asFastAsTheClientTakesIt", 0ms, u"the reply body is larger than 16 MiB"_s },
        // About 6 MiB a second: the time-out comes first, with the event loop kept busy.
        StreamCase { "atAPaceUnderTheCap", 10ms, u"the request timed out after 1000 ms"_s }),
    [](const auto &info) { return std::string(info.param.name); });

struct CodingCase {
    const char *name;
    std::function<QByteArray()> body; // as sent
    QByteArray contentEncoding;
    QString acceptEncoding; // a configured header; none when empty
    QString cell; // the whole cell, or the start of an error text
    bool wholeCell = true;
};

void PrintTo(const CodingCase &c, std::ostream *out)
{
    *out << c.name;
}

class ContentCodings : public testing::TestWithParam<CodingCase> {
protected:
    static void SetUpTestSuite() { registerFunctions(); }
};

TEST_P(ContentCodings, AreReadOnlyWhenAskedForAndWithinTheCap)
{
    const CodingCase &c = GetParam();
    EncodedReplyServer server(c.body(), c.contentEncoding);
    RuntimeContext context = oneRow();
    WebhookConfig hook = WebhookConfig::defaultNew();
    hook.url = server.address(u"/hook"_s);
    hook.timeout = 2000;
    if (!c.acceptEncoding.isEmpty())
        hook.headers.set(u"Accept-Encoding"_s, c.acceptEncoding);
    WebhookCaller caller;

    resetPeakMemory();
    const qint64 peakBefore = peakMemory();
    const auto started = std::chrono::steady_clock::now();
    const QString cell = runTask(caller.execute(context, hook, context.rows[0]));

    if (c.wholeCell)
        EXPECT_EQ(cell, c.cell);
    else
        EXPECT_TRUE(cell.startsWith(c.cell)) << cell.left(200).toStdString();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2500ms);
    EXPECT_LT(peakMemory() - peakBefore, WebhookCaller::maxBodyBytes + slack);
    ASSERT_EQ(server.requestCount(), 1);
    if (c.acceptEncoding.isEmpty())
        EXPECT_TRUE(server.lastAcceptEncoding().contains("gzip")) << "the client asks for gzip";
    else
        EXPECT_EQ(server.lastAcceptEncoding(), c.acceptEncoding.toUtf8());
}

const QByteArray answer = R"({"answer":42})";

INSTANTIATE_TEST_SUITE_P(WebhookReplyBounds, ContentCodings,
    testing::Values(CodingCase { "gzipAskedForIsDecoded", [] { return gzipped(answer); }, "gzip",
                        {}, QString::fromLatin1(answer) },
        CodingCase { "identityIsTheBodyAsSent", [] { return answer; }, "identity", {},
            QString::fromLatin1(answer) },
        CodingCase { "aCodingNotAskedFor", [] { return gzipped(answer); }, "x-gzip", {},
            u"the reply body is encoded as \"x-gzip\", which the request did not ask for"_s },
        CodingCase { "gzipWhenTheHookAskedForNone", [] { return gzipped(answer); }, "gzip",
            u"identity"_s,
            u"the reply body is encoded as \"gzip\", which is only read when the web hook sets "
            u"no Accept-Encoding header"_s },
        CodingCase { "gzipPastTheCapOnceDecoded",
            [] { return gzipped(looselyPackedText(WebhookCaller::maxBodyBytes + mebibyte)); },
            "gzip", {}, u"the reply body is larger than 16 MiB"_s },
        // 256 MiB of zeros packed small: never decoded whole. (Qt holds such a body back
        // once its read buffer is bounded, so it ends at the time-out.)
        CodingCase { "decompressionBomb", [] { return gzipped(QByteArray(mebibyte, '\0'), 256); },
            "gzip", {}, u"the "_s, false }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace webhook_bounds
