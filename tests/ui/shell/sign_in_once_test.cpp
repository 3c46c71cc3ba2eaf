/*
 * Checks that a sign-in takes effect exactly once and that one broken by an unexpected exception
 * leaves the user signed out on the same page. Both tests open the narrow sign-in page with the
 * credentials typed in, press the login button and then follow the dialogs on the navigator. The
 * effects are counted on the fake services, by account registrations and pipeline listings, after
 * the event loop has settled.
 */
#include "pipeline/services/identity_client.h"
#include "pipeline/services/service_pack.h"
#include "ui/kit/push_widget.h"
#include "ui/shell/auth_gate.h"
#include "ui/shell/identity_fixture.h"
#include "ui/shell/pin_code_dialog.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::press;
using test::settle;

const QString email = u"ann@example.com"_s;
const QString password = u"Secret123"_s;

bool hasLoader(Plenwick &root)
{
    return find(root.navigator(), u"loader_dialog"_s) != nullptr;
}

// Returns null when the page did not open, and then types nothing; callers assert on the result
// before pressing a button.
AuthGate *typedGate(Plenwick &root, test::IdentityWorld &world)
{
    AuthGate *gate = test::openAuthGate(root, world.pack(), false);
    if (gate) {
        test::typeInto(gate, u"username_input"_s, email);
        test::typeInto(gate, u"password_input"_s, password);
    }
    return gate;
}

TEST(SignInOnce, AVerificationCodeSignsInOnce)
{
    test::IdentityWorld world;
    // Added as unverified, which is what makes the login ask for a mailed code.
    world.identity.addIdentity(email, password, false);
    auto root = world.shell.showRoot({ 420, 800 });
    AuthGate *gate = typedGate(*root, world);
    ASSERT_TRUE(gate);
    press(gate, u"login_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return test::topPinDialog(*root) != nullptr; }));
    PinCodeDialog *dialog = test::topPinDialog(*root);
    test::typeCode(dialog, world.identity.lastCode(email));
    press(dialog, u"submit_button"_s);
    PipelineList *list = test::listOf(*root);
    ASSERT_TRUE(test::waitUntil([&] {
        // Without the last condition the wait could end before the reload has been sent, and the
        // count below would read 0.
        return root->navigator()->depth() == 1 && !hasLoader(*root) && !list->isLoading()
            && !world.service.requests(u"GET"_s, u"/v1/pipelines"_s).empty();
    }));
    // Gives a second, unwanted registration or reload the chance to arrive before the counts are
    // taken.
    settle();
    EXPECT_TRUE(world.pack().loggedIn());
    const QString token = world.identity.sessionTokens().value(0);
    // One registration and one reload of the home list from the new store: one sign-in.
    EXPECT_EQ(world.accountTokens(), QStringList { token });
    EXPECT_EQ(world.service.requests(u"GET"_s, u"/v1/pipelines"_s).size(), 1u);
}

// The verified flag decides how far the login gets: a verified identity breaks when the login flow
// is fetched, an unverified one passes the login and breaks when the verification flow is fetched.
struct BrokenStep {
    const char *name;
    bool verified;
    const char *path; // the identity request answered 503, whose repeat wait then throws
};

void PrintTo(const BrokenStep &c, std::ostream *os)
{
    *os << c.name;
}

class UnforeseenFailures : public testing::TestWithParam<BrokenStep> {};

TEST_P(UnforeseenFailures, CloseTheLoaderAndKeepThePage)
{
    const BrokenStep &c = GetParam();
    test::IdentityWorld world;
    world.identity.addIdentity(email, password, c.verified);
    world.identity.setReply(u"GET"_s, QString::fromUtf8(c.path), { 503, "busy" });
    // Not an identity error: something the sign-in page cannot foresee.
    world.pack().authClient()->client().setWait([](std::chrono::milliseconds) -> QCoro::Task<void> {
        throw std::runtime_error("the wait broke");
        // Never reached, but it makes the lambda a coroutine, so the exception travels in the task
        // to whoever awaits it.
        co_return;
    });
    auto root = world.shell.showRoot({ 420, 800 });
    AuthGate *gate = typedGate(*root, world);
    ASSERT_TRUE(gate);
    press(gate, u"login_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !test::openErrors(root.get()).isEmpty(); }));
    EXPECT_EQ(test::openErrors(root.get()), QStringList { u"the wait broke"_s });
    press(root.get(), u"Done"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !hasLoader(*root); }));
    settle();
    // Compares pointers: the page must be the same widget, not a new one opened in its place.
    EXPECT_EQ(root->navigator()->topContent(), gate);
    EXPECT_FALSE(world.pack().loggedIn());
    EXPECT_TRUE(world.accountTokens().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(AuthGate, UnforeseenFailures,
    testing::Values(BrokenStep { "loginFlow", true, "/self-service/login/api" },
        BrokenStep { "verificationFlow", false, "/self-service/verification/api" }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
