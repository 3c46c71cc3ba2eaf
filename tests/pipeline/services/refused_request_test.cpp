#include "pipeline/services/account_service.h"
#include "pipeline/services/api_client.h"
#include "pipeline/services/global_account_service.h"
#include "pipeline/services/global_pipeline_service.h"
#include "support/fake_service.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

using namespace Qt::StringLiterals;

namespace plenwick {
namespace {

// Every store write and account request over the loopback service, answered with a status
// sequence: which of them fail, how many dialogs the user saw and how often it was sent.

struct Services {
    FakeService service;
    ApiClient client { service.baseAddress() };
    GlobalPipelineService store { client };
    GlobalAccountService accounts { client };
    RecordingPageContext page;

    Services()
    {
        // The retrying client's waits are real timers; the sequence matters here, not them.
        client.client().setWait([](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
        client.setToken(u"tok-1"_s);
    }
};

PipelineDetail pipeline()
{
    PipelineDetail detail;
    detail.id = u"p1"_s;
    detail.name = u"Tracks"_s;
    return detail;
}

enum class Kind { store, account };

struct Operation {
    const char *name;
    const char *method;
    const char *path;
    Kind kind;
    std::function<QCoro::Task<void>(Services &)> run;
};

QCoro::Task<void> readAccount(Services &s)
{
    const Account account = co_await s.accounts.getAccount(s.page);
    EXPECT_EQ(account.email, u"ann@example.com"_s);
}

const std::vector<Operation> operations {
    { "update", "POST", "/v1/pipelines/p1", Kind::store,
        [](Services &s) { return s.store.update(s.page, pipeline()); } },
    { "deletePipeline", "DELETE", "/v1/pipelines/p1", Kind::store,
        [](Services &s) { return s.store.deletePipeline(s.page, u"p1"_s); } },
    { "upsertShareConfig", "POST", "/v1/share/p1", Kind::store,
        [](Services &s) {
            return s.store.upsertShareConfig(
                s.page, u"p1"_s, GlobalPipelineService::defaultShare());
        } },
    { "createFromShare", "POST", "/v1/pipelines/share/c1234", Kind::store,
        [](Services &s) { return s.store.createFromShare(s.page, u"c1234"_s); } },
    { "getAccount", "GET", "/v1/accounts/me", Kind::account, &readAccount },
    { "deleteAccount", "DELETE", "/v1/accounts/me", Kind::account,
        [](Services &s) { return s.accounts.deleteAccount(s.page); } },
};

struct StatusCase {
    const char *name;
    std::vector<int> statuses; // answered in turn
    bool fails;
    int sent;
    int signIns;
    int dialogs; // each showing the service's answer
};

const char *const answer = "service says no";
const char *const accountJson = R"({"email":"ann@example.com","tokens":3,"pro":false})";

const std::vector<StatusCase> statusCases {
    { "ok200", { 200 }, false, 1, 0, 0 },
    { "bad400", { 400 }, true, 1, 0, 1 },
    { "notFound404", { 404 }, true, 1, 0, 1 },
    { "failed500", { 500 }, true, 1, 0, 1 },
    // The retrying client repeats a 503 three times: the fourth answer counts.
    { "three503ThenOk", { 503, 503, 503, 200 }, false, 4, 0, 0 },
    { "four503", { 503, 503, 503, 503 }, true, 4, 0, 1 },
    // After the sign-in page the request goes once more; its refusal is shown all the same.
    { "signInThen500", { 401, 500 }, true, 2, 1, 1 },
    // Left without signing in: the sign-in page was the answer, no dialog follows it.
    { "signInThen401", { 401, 401 }, true, 2, 1, 0 },
};

void PrintTo(const Operation &operation, std::ostream *os)
{
    *os << operation.name;
}

void PrintTo(const StatusCase &statusCase, std::ostream *os)
{
    *os << statusCase.name;
}

using RefusalCase = std::tuple<Operation, StatusCase>;

class RefusedRequests : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedRequests, FailAfterTheAnswerWasShownOnce)
{
    const auto &[operation, statusCase] = GetParam();
    Services s;
    const QString method = QString::fromUtf8(operation.method);
    const QString path = QString::fromUtf8(operation.path);
    for (const int status : statusCase.statuses) {
        const QByteArray body = status == 200 ? QByteArray(accountJson) : QByteArray(answer);
        s.service.queueReply(method, path, { status, body });
    }

    bool failed = false;
    try {
        runTask(operation.run(s));
    } catch (const std::exception &error) {
        failed = true;
        // An empty text: the dialog has said it all, the caller shows nothing more.
        EXPECT_STREQ(error.what(), "");
        if (operation.kind == Kind::store)
            EXPECT_TRUE(dynamic_cast<const PipelineStoreError *>(&error)) << error.what();
        else
            EXPECT_TRUE(dynamic_cast<const AccountError *>(&error)) << error.what();
    }
    EXPECT_EQ(failed, statusCase.fails);
    EXPECT_EQ(int(s.service.requests(method, path).size()), statusCase.sent);
    EXPECT_EQ(s.page.signInCount, statusCase.signIns);
    EXPECT_EQ(s.page.errors, QStringList(statusCase.dialogs, QString::fromUtf8(answer)));
}

INSTANTIATE_TEST_SUITE_P(StoreAndAccount, RefusedRequests,
    testing::Combine(testing::ValuesIn(operations), testing::ValuesIn(statusCases)),
    [](const testing::TestParamInfo<RefusalCase> &info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

TEST(RefusedRequests, AGoneDialogPageShowsNothingAndStillFails)
{
    Services s;
    s.page.alive = false;
    s.service.setReply(u"DELETE"_s, u"/v1/accounts/me"_s, { 404, answer });
    EXPECT_THROW(runTask(s.accounts.deleteAccount(s.page)), AccountError);
    EXPECT_TRUE(s.page.errors.isEmpty());
}

} // namespace
} // namespace plenwick
