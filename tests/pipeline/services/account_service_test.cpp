/*
 * Checks that GlobalAccountService sends the right account requests and reads the replies
 * correctly, through a real ApiClient aimed at a FakeService. A test first prepares an account or
 * a fixed reply, runs the call to its end with runTask, then looks at the recorded requests, the
 * returned account or the errors shown on the page.
 */
#include "pipeline/model/json_read.h"
#include "pipeline/services/api_client.h"
#include "pipeline/services/global_account_service.h"
#include "support/fake_service.h"
#include "support/qstring_print.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace plenwick {
namespace {

class AccountServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Waits between repeated requests end at once, so a repeat would not slow the tests.
        client.client().setWait([](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
    }

    // The order matters: the client needs the service's address and the account service needs the
    // client, so each is built after what it uses and destroyed before it.
    FakeService service;
    ApiClient client { service.baseAddress() };
    GlobalAccountService accounts { client };
    RecordingPageContext page;
};

TEST_F(AccountServiceTest, CreateAccountSendsExactlyTheToken)
{
    client.setToken(u"tok-9"_s);
    runTask(accounts.createAccount(page, u"tok-9"_s));
    const auto requests = service.requests(u"POST"_s, u"/v1/accounts"_s);
    ASSERT_EQ(requests.size(), 1u);
    // Compares the whole body, so an additional field would fail the test.
    EXPECT_EQ(requests[0].body, R"({"token":"tok-9"})");
    EXPECT_EQ(requests[0].header(u"Content-Type"_s), u"application/json"_s);
    EXPECT_TRUE(service.account(u"tok-9"_s));
}

TEST_F(AccountServiceTest, GetAccountReadsEmailTokensAndPro)
{
    service.addAccount(u"tok-1"_s, { u"ann@example.com"_s, 4200, true });
    client.setToken(u"tok-1"_s);
    const Account account = runTask(accounts.getAccount(page));
    EXPECT_EQ(account, (Account { u"ann@example.com"_s, 4200, true }));
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, u"GET"_s);
    EXPECT_EQ(requests[0].path, u"/v1/accounts/me"_s);
}

// The fraction is cut off, not rounded: 12.9 gives 12. The unknown field "x" is ignored.
TEST_F(AccountServiceTest, TokensAreTakenAsAnInteger)
{
    service.setReply(u"GET"_s, u"/v1/accounts/me"_s,
        { 200, R"({"email":"b@example.com","tokens":12.9,"pro":false,"x":1})" });
    EXPECT_EQ(runTask(accounts.getAccount(page)), (Account { u"b@example.com"_s, 12, false }));
}

class UnreadableAccounts : public AccountServiceTest,
                           public testing::WithParamInterface<FakeService::Reply> {};

TEST_P(UnreadableAccounts, FailTheRead)
{
    service.setReply(u"GET"_s, u"/v1/accounts/me"_s, GetParam());
    EXPECT_THROW(runTask(accounts.getAccount(page)), JsonReadError);
}

// An array instead of an object, text that is not JSON, a missing "pro" and an email that is a
// number. Each comes with status 200, so only the reading of the body can fail.
INSTANTIATE_TEST_SUITE_P(Bodies, UnreadableAccounts,
    testing::Values(FakeService::Reply { 200, "[]" }, FakeService::Reply { 200, "not json" },
        FakeService::Reply { 200, R"({"email":"a@example.com","tokens":1})" },
        FakeService::Reply { 200, R"({"email":1,"tokens":1,"pro":false})" }));

TEST_F(AccountServiceTest, DeleteAccountSendsOneDelete)
{
    service.addAccount(u"tok-1"_s, { u"ann@example.com"_s, 1, false });
    client.setToken(u"tok-1"_s);
    runTask(accounts.deleteAccount(page));
    const auto requests = service.requests(u"DELETE"_s, u"/v1/accounts/me"_s);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].body.isEmpty());
    EXPECT_FALSE(service.account(u"tok-1"_s));
}

// The client shows the 500 body to the user, and createAccount then returns normally; an exception
// would leave runTask and fail the test.
TEST_F(AccountServiceTest, ARefusedRegistrationIsShownAndDoesNotFail)
{
    service.setReply(u"POST"_s, u"/v1/accounts"_s, { 500, "create failed" });
    runTask(accounts.createAccount(page, u"t"_s));
    EXPECT_EQ(page.errors, (QStringList { u"create failed"_s }));
}

} // namespace
} // namespace plenwick
