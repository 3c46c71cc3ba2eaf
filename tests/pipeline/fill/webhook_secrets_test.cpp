#include "formula/functions/function_table.h"
#include "pipeline/fill/webhook_caller.h"
#include "pipeline/model/runtime_context.h"
#include "pipeline/model/stage_reporter.h"
#include "pipeline/stages/add_column_config.h"
#include "support/loopback_http_server.h"
#include "support/output_recorder.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"

#include <QUrl>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace plenwick;
using namespace Qt::StringLiterals;
using Reply = LoopbackHttpServer::Reply;
using Request = LoopbackHttpServer::Request;

namespace {

// A table of one text column "a" and two rows.
RuntimeContext twoRows()
{
    ColumnMap columns;
    columns.set(u"a"_s, { 0, std::make_shared<TableColumn>(u"a"_s, ColumnType::text, u"a"_s) });
    RuntimeContext context(columns, nullptr, {}, {});
    context.rows = { TableRow({ u"r0"_s }), TableRow({ u"r1"_s }) };
    return context;
}

// The cells of the added column "hook", in row order.
QStringList hookCells(const RuntimeContext &ctx)
{
    QStringList cells;
    const ColumnEntry *entry = ctx.columnMap.find(u"hook"_s);
    for (const TableRow &row : ctx.rows)
        cells << (entry ? row.values.at(size_t(entry->index)).text() : u"<no column>"_s);
    return cells;
}

// The add-column stage over `hook`, as a run does it; its cells and the dialogs it showed.
struct StageOutcome {
    QStringList cells;
    QStringList dialogs;
    QString failure;
};

StageOutcome runHookStage(const WebhookConfig &hook)
{
    TableColumn column(u"Hook"_s, ColumnType::text, u"hook"_s);
    column.webhook = hook;
    AddColumnConfig config(column);
    RuntimeContext ctx = twoRows();
    StageReporter reporter;
    RecordingPageContext page;
    StageOutcome outcome;
    try {
        runTask(config.execute(page, ctx, reporter));
    } catch (const std::exception &error) {
        outcome.failure = QString::fromUtf8(error.what());
    }
    outcome.cells = hookCells(ctx);
    outcome.dialogs = page.errors;
    return outcome;
}

// What the tester shows and prints for a failed test request.
QString testFailure(const WebhookConfig &hook)
{
    WebhookCaller caller;
    try {
        runTask(caller.call(hook, {}));
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

const QStringList secrets { u"secret"_s, u"token=abc"_s };

// The texts that hold a secret, one a line.
std::string leaking(const QStringList &texts)
{
    QStringList found;
    for (const QString &text : texts) {
        for (const QString &secret : secrets) {
            if (text.contains(secret))
                found << text;
        }
    }
    found.removeDuplicates();
    return found.join(u'\n').toStdString();
}

// --- Addresses with a password and a key in them, each failing its own way.

struct SecretCase {
    const char *name;
    // The address to request, with "user:secret@" and "?token=abc" in it.
    std::function<QString(LoopbackHttpServer &)> address;
    WebhookValueType valueType = WebhookValueType::content;
};

void PrintTo(const SecretCase &c, std::ostream *out)
{
    *out << c.name;
}

QString withSecrets(const QString &base, const QString &path)
{
    QUrl url(base + path + u"?token=abc"_s);
    url.setUserName(u"user"_s);
    url.setPassword(u"secret"_s);
    return url.toString();
}

class WebhookSecrets : public testing::TestWithParam<SecretCase> {
protected:
    static void SetUpTestSuite() { registerFunctions(); }

    LoopbackHttpServer server;
};

TEST_P(WebhookSecrets, ReachNoCellDialogOrPrintedLine)
{
    server.setReply("/x", { 500, {}, "the service failed" });
    WebhookConfig hook = WebhookConfig::defaultNew();
    hook.url = GetParam().address(server);
    hook.valueType = GetParam().valueType;
    ASSERT_TRUE(hook.url.contains(u"user:secret@"_s)) << hook.url.toStdString();

    OutputRecorder output;
    const StageOutcome stage = runHookStage(hook);
    const QString tested = testFailure(hook);
    qWarning().noquote() << "web hook test failed:" << tested; // as the tester prints it

    ASSERT_EQ(stage.cells.size(), 2);
    EXPECT_FALSE(stage.cells.first().isEmpty());
    EXPECT_EQ(leaking(stage.cells), "");
    EXPECT_EQ(leaking(stage.dialogs), "");
    EXPECT_EQ(leaking({ stage.failure, tested }), "");
    EXPECT_EQ(leaking(output.containing(secrets)), "");
}

INSTANTIATE_TEST_SUITE_P(WebhookSecrets, WebhookSecrets,
    testing::Values(SecretCase { "closedPort",
                        [](LoopbackHttpServer &) {
                            LoopbackHttpServer closed;
                            return withSecrets(closed.baseAddress(), u"/x"_s);
                        } },
        SecretCase { "serverError",
            [](LoopbackHttpServer &server) { return withSecrets(server.baseAddress(), u"/x"_s); },
            WebhookValueType::statusAndContent },
        SecretCase { "serverErrorAsJsonPath",
            [](LoopbackHttpServer &server) { return withSecrets(server.baseAddress(), u"/x"_s); },
            WebhookValueType::jsonPath },
        SecretCase { "portOutOfRange",
            [](LoopbackHttpServer &) {
                return u"http://user:secret@127.0.0.1:99999/x?token=abc"_s;
            } },
        SecretCase { "hostThatDoesNotRead",
            [](LoopbackHttpServer &) { return u"http://user:secret@exa mple/x?token=abc"_s; } }),
    [](const auto &info) { return std::string(info.param.name); });

// --- Configured headers and redirects.

struct RedirectCase {
    const char *name;
    int status; // of the redirect
    WebhookMethod method;
    bool sameOrigin; // the redirect stays on the first server
    bool test; // the tester's request rather than a row's
};

void PrintTo(const RedirectCase &c, std::ostream *out)
{
    *out << c.name;
}

class WebhookRedirects : public testing::TestWithParam<RedirectCase> {
protected:
    static void SetUpTestSuite() { registerFunctions(); }

    LoopbackHttpServer first;
    LoopbackHttpServer other; // another port on 127.0.0.1: another origin
};

TEST_P(WebhookRedirects, CarryTheConfiguredHeadersOnlyToTheSameOrigin)
{
    const RedirectCase &c = GetParam();
    LoopbackHttpServer &target = c.sameOrigin ? first : other;
    const QByteArray location = target.address(u"/land"_s).toUtf8();
    first.setReply("/hop", { c.status, { { "Location", location } }, "moved" });
    target.setReply("/land", { 200, {}, "landed" });

    WebhookConfig hook = WebhookConfig::defaultNew();
    hook.method = c.method;
    hook.url = first.address(u"/hop"_s);
    if (c.method != WebhookMethod::get)
        hook.body = u"{}"_s;
    hook.headers.set(u"X-Api-Key"_s, u"key-123"_s);
    hook.headers.set(u"Authorization"_s, u"=\"Bearer \" + \"key-123\""_s);

    QString answer;
    if (c.test) {
        try {
            answer = QString::fromUtf8(runTask(WebhookCaller().call(hook, {})).body);
        } catch (const std::exception &error) {
            answer = QString::fromUtf8(error.what());
        }
    } else {
        answer = runHookStage(hook).cells.first();
    }

    ASSERT_GE(first.requests().size(), 1u);
    EXPECT_EQ(first.requests().front().header("X-Api-Key"), "key-123");
    for (const Request &request : other.requests()) {
        for (const auto &[name, value] : request.headers)
            EXPECT_FALSE(value.contains("key-123")) << name.toStdString() << " reached it";
    }
    if (c.sameOrigin) {
        EXPECT_EQ(answer, u"landed"_s);
        const auto landed = std::find_if(first.requests().begin(), first.requests().end(),
            [](const Request &request) { return request.path == "/land"; });
        ASSERT_NE(landed, first.requests().end());
        EXPECT_EQ(landed->header("X-Api-Key"), "key-123");
    } else {
        EXPECT_NE(answer, u"landed"_s);
        EXPECT_FALSE(answer.isEmpty()) << "the cell tells why";
    }
}

INSTANTIATE_TEST_SUITE_P(WebhookRedirects, WebhookRedirects,
    testing::Values(RedirectCase { "foundToAnotherOrigin", 302, WebhookMethod::get, false, false },
        RedirectCase { "seeOtherToAnotherOrigin", 303, WebhookMethod::post, false, false },
        RedirectCase { "temporaryToAnotherOrigin", 307, WebhookMethod::post, false, false },
        RedirectCase { "permanentToAnotherOrigin", 308, WebhookMethod::put, false, false },
        RedirectCase { "testToAnotherOrigin", 302, WebhookMethod::get, false, true },
        RedirectCase { "foundOnTheSameOrigin", 302, WebhookMethod::get, true, false },
        RedirectCase { "testOnTheSameOrigin", 302, WebhookMethod::get, true, true }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
