/*
 * Covers the sign-in page from two sides: opened directly with typed credentials, and opened by
 * the REST client when a listing is refused. Each test scripts the fake identity service first,
 * then shows the root, works the widgets and finally compares what the user sees with what the
 * services received. The outcome is read in several places that must agree: the navigator's depth,
 * the login state, the client's token and the tokens posted to the account service. Table-driven
 * tests carry the variants, and the layout table serves both the page's own layout test and the
 * refusal tests.
 */
#include "pipeline/model/random_id.h"
#include "pipeline/services/api_client.h"
#include "pipeline/services/service_pack.h"
#include "support/run_task.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/kit/push_widget.h"
#include "ui/shell/auth_gate.h"
#include "ui/shell/identity_fixture.h"
#include "ui/shell/pin_code_dialog.h"
#include "ui/ui_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <ostream>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::press;
using test::settle;

const QString signInEmail = u"ann@example.com"_s;
const QString signInPassword = u"Secret123"_s;
// Shown when the service gives no text fit for the user, as with an unreachable service or a reply
// of an unexpected shape.
const QString fallbackText = u"Something went wrong, please try again later"_s;

bool signInHasLoader(Plenwick &root)
{
    return find(root.navigator(), u"loader_dialog"_s) != nullptr;
}

// --- Sign-in ---------------------------------------------------------------------------

enum class Identity { verified, unverified, unknown };
// With none the test expects no code dialog, with correct it submits the mailed code, and with
// dismiss it closes the dialog without an answer.
enum class CodeStep { none, correct, dismiss };

// One login from typed input to final state. The identity is registered under signInEmail and
// signInPassword, while the typed values may differ from both.
struct SignInCase {
    const char *name;
    Identity identity;
    const char *typedUser;
    const char *typedPassword;
    CodeStep code;
    // Scripted reply of POST "/self-service/login"; status 0: none.
    int loginStatus;
    // Used only when loginStatus is not 0.
    const char *loginBody;
    bool signedIn;
    // How many times the session token is expected to be posted to the account service.
    int accountPosts;
    const char *error; // nullptr: none
};

void PrintTo(const SignInCase &c, std::ostream *os)
{
    *os << c.name;
}

class SignIns : public testing::TestWithParam<SignInCase> {};

// Runs one login in up to three stages: the press, the code dialog if the case expects one, and
// the end, which is either an error dialog over an unchanged page or the bare home page. The login
// state and the leak check apply to both ends.
TEST_P(SignIns, EndAsTheServiceAnswers)
{
    const SignInCase &c = GetParam();
    test::MessageRecorder messages;
    test::IdentityWorld world;
    // For an unknown identity nothing is registered, so the fake service has to refuse the login
    // by itself.
    if (c.identity != Identity::unknown)
        world.identity.addIdentity(signInEmail, signInPassword, c.identity == Identity::verified);
    // Replaces the answer to the POST alone; the GET that opens the login flow is still answered
    // as usual.
    if (c.loginStatus)
        world.identity.setReply(
            u"POST"_s, u"/self-service/login"_s, { c.loginStatus, c.loginBody });
    auto root = world.shell.showRoot({ 420, 800 });
    AuthGate *gate = test::openAuthGate(*root, world.pack(), false);
    ASSERT_TRUE(gate);
    test::typeInto(gate, u"username_input"_s, QString::fromUtf8(c.typedUser));
    test::typeInto(gate, u"password_input"_s, QString::fromUtf8(c.typedPassword));
    press(gate, u"login_button"_s);

    QString code;
    if (c.code != CodeStep::none) {
        ASSERT_TRUE(test::waitUntil([&] { return test::topPinDialog(*root) != nullptr; }));
        // The code dialog stands above the loader.
        EXPECT_TRUE(signInHasLoader(*root));
        code = world.identity.lastCode(signInEmail);
        ASSERT_EQ(code.size(), 6);
        // The login itself asks for the code here, once, and for the registered address.
        const auto starts = world.identity.requests(u"POST"_s, u"/self-service/verification"_s);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].json().value("email", std::string()), signInEmail.toStdString());
        PinCodeDialog *dialog = test::topPinDialog(*root);
        if (c.code == CodeStep::correct) {
            test::typeCode(dialog, code);
            press(dialog, u"submit_button"_s);
        } else {
            // Closes the route without a code; the cases still expect the user to be signed in
            // afterwards.
            closeRoute(dialog);
        }
        // Lets the closing of the dialog and what follows it run before the outcome is examined.
        settle();
    }

    if (c.error) {
        ASSERT_TRUE(test::waitUntil([&] { return !test::openErrors(root.get()).isEmpty(); }));
        EXPECT_EQ(test::openErrors(root.get()), QStringList { QString::fromUtf8(c.error) });
        // The loader waits under the error dialog and closes after "Done".
        EXPECT_TRUE(signInHasLoader(*root));
        press(root.get(), u"Done"_s);
        ASSERT_TRUE(test::waitUntil([&] { return !signInHasLoader(*root); }));
        // The same page is on top again with the typed text in place, so the user can correct it
        // and try again.
        EXPECT_EQ(root->navigator()->topContent(), gate);
        EXPECT_EQ(find<OutlinedTextField>(gate, u"username_input"_s)->text(),
            QString::fromUtf8(c.typedUser));
        EXPECT_EQ(find<OutlinedTextField>(gate, u"password_input"_s)->text(),
            QString::fromUtf8(c.typedPassword));
    } else {
        // Depth 1 leaves only the home page: the loader and the sign-in page have both closed.
        ASSERT_TRUE(test::waitUntil([&] { return root->navigator()->depth() == 1; }));
    }
    EXPECT_FALSE(signInHasLoader(*root));
    // The login state and the client's token must change together; one without the other would
    // send requests that do not match what the user sees.
    EXPECT_EQ(world.pack().loggedIn(), c.signedIn);
    EXPECT_EQ(world.pack().apiClient().hasToken(), c.signedIn);
    const QStringList posted = world.accountTokens();
    EXPECT_EQ(posted.size(), c.accountPosts);
    const QStringList tokens = world.identity.sessionTokens();
    // The account service must receive the newest session token. A case that is not signed in
    // expects no posts, which the count above has already checked.
    if (c.signedIn) {
        ASSERT_FALSE(tokens.isEmpty());
        for (const QString &token : posted)
            EXPECT_EQ(token, tokens.last());
    }
    // Not one secret in a message, nor in a dialog.
    EXPECT_EQ(messages.leaking(tokens + QStringList { signInPassword, code }), QStringList());
}

// In unverified_dismissed the password was right, so closing the code dialog still ends signed in
// with one account post. In refused_with_an_object the error is neither a list nor a plain text,
// so the fallback is shown. In no_token the service answers 200 but gives no session token, and
// that counts as a failure.
INSTANTIATE_TEST_SUITE_P(AuthGate, SignIns,
    testing::Values(SignInCase { "verified", Identity::verified, "ann@example.com", "Secret123",
                        CodeStep::none, 0, "", true, 1, nullptr },
        SignInCase { "unverified_correct_code", Identity::unverified, "ann@example.com",
            "Secret123", CodeStep::correct, 0, "", true, 1, nullptr },
        SignInCase { "unverified_dismissed", Identity::unverified, "ann@example.com", "Secret123",
            CodeStep::dismiss, 0, "", true, 1, nullptr },
        SignInCase { "wrong_password", Identity::verified, "ann@example.com", "Wrong123",
            CodeStep::none, 0, "", false, 0,
            "The provided credentials are invalid, check for spelling mistakes in your "
            "password or username, email address, or phone number." },
        SignInCase { "unknown_user", Identity::unknown, "bob@example.com", "Secret123",
            CodeStep::none, 0, "", false, 0,
            "The provided credentials are invalid, check for spelling mistakes in your "
            "password or username, email address, or phone number." },
        SignInCase { "empty_fields", Identity::verified, "", "", CodeStep::none, 0, "", false, 0,
            "The provided credentials are invalid, check for spelling mistakes in your "
            "password or username, email address, or phone number." },
        SignInCase { "refused_with_an_object", Identity::verified, "ann@example.com", "Secret123",
            CodeStep::none, 400, R"({"error":{"reason":"nope"}})", false, 0,
            "Something went wrong, please try again later" },
        SignInCase { "no_token", Identity::verified, "ann@example.com", "Secret123", CodeStep::none,
            200, R"({"session":{"identity":{}}})", false, 0,
            "Something went wrong, please try again later" }),
    [](const auto &info) { return std::string(info.param.name); });

// The page does not check for empty input; it leaves the refusal to the service.
TEST(AuthGate, EmptyFieldsAreSentAsTyped)
{
    test::IdentityWorld world;
    auto root = world.shell.showRoot();
    AuthGate *gate = test::openAuthGate(*root, world.pack(), false);
    press(gate, u"login_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !test::openErrors(root.get()).isEmpty(); }));
    const auto logins = world.identity.requests(u"POST"_s, u"/self-service/login"_s);
    ASSERT_EQ(logins.size(), 1u);
    // Compared as exact text, so the alphabetical order of the keys, the empty csrf_token and the
    // identifier sent under two keys are all part of the expectation.
    EXPECT_EQ(logins[0].body,
        R"({"csrf_token":"","identifier":"","method":"password","password":"",)"
        R"("password_identifier":""})");
}

TEST(AuthGate, AStoppedServiceGivesTheFallback)
{
    test::IdentityWorld world;
    // Stopped before the root is shown, so no identity request can be answered.
    world.identity.stop();
    auto root = world.shell.showRoot();
    AuthGate *gate = test::openAuthGate(*root, world.pack(), false);
    test::typeInto(gate, u"username_input"_s, signInEmail);
    test::typeInto(gate, u"password_input"_s, signInPassword);
    press(gate, u"login_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !test::openErrors(root.get()).isEmpty(); }));
    EXPECT_EQ(test::openErrors(root.get()), QStringList { fallbackText });
    press(root.get(), u"Done"_s);
    // Checked right after the press: closing the error dialog must take the loader with it.
    EXPECT_FALSE(signInHasLoader(*root));
    EXPECT_EQ(root->navigator()->topContent(), gate);
    EXPECT_FALSE(world.pack().loggedIn());
}

TEST(AuthGate, EnterInThePasswordFieldLogsIn)
{
    test::IdentityWorld world;
    world.identity.addIdentity(signInEmail, signInPassword, true);
    auto root = world.shell.showRoot();
    AuthGate *gate = test::openAuthGate(*root, world.pack(), false);
    test::typeInto(gate, u"username_input"_s, signInEmail);
    test::typeInto(gate, u"password_input"_s, signInPassword);
    auto *field = find<OutlinedTextField>(gate, u"password_input"_s);
    // Emitting the signal stands for the Enter key and needs no keyboard focus, which some
    // platforms do not give.
    Q_EMIT field->lineEdit()->returnPressed();
    ASSERT_TRUE(test::waitUntil([&] { return world.pack().loggedIn(); }));
    ASSERT_TRUE(test::waitUntil([&] { return root->navigator()->depth() == 1; }));
}

// Serves AuthGateLayouts, where the flag is passed to the page, and Refusals, where it picks the
// window size.
struct SignInLayoutCase {
    const char *name;
    bool wide;
};

void PrintTo(const SignInLayoutCase &c, std::ostream *os)
{
    *os << c.name;
}

class AuthGateLayouts : public testing::TestWithParam<SignInLayoutCase> {};

TEST_P(AuthGateLayouts, HoldTheFieldsAndButtons)
{
    test::IdentityWorld world;
    // The window is 1200 wide in both cases, so the layout can follow only from the flag handed to
    // the page.
    auto root = world.shell.showRoot({ 1200, 800 });
    AuthGate *gate = test::openAuthGate(*root, world.pack(), GetParam().wide);
    ASSERT_TRUE(gate);
    for (const QString &key : { u"username_input"_s, u"password_input"_s, u"login_button"_s,
             u"forget_password"_s, u"sign_up_button"_s })
        EXPECT_TRUE(find(gate, key)) << key.toStdString();
    EXPECT_EQ(find<OutlinedTextField>(gate, u"password_input"_s)->lineEdit()->echoMode(),
        QLineEdit::Password);
    EXPECT_EQ(find<OutlinedTextField>(gate, u"username_input"_s)->lineEdit()->accessibleName(),
        u"Username"_s);
    EXPECT_TRUE(find<QPushButton>(gate, u"forget_password"_s)->isEnabled());
    // Routes are numbered from 0 with the home page at the bottom, so at depth 2 the top one has
    // index 1.
    const int top = root->navigator()->depth() - 1;
    // Null in the wide layout, where the dialog has no app bar; that branch expects exactly this.
    auto *title = find<QLabel>(gate, u"app_bar_title"_s);
    if (GetParam().wide) {
        EXPECT_EQ(root->navigator()->kindAt(top), RouteKind::dialog);
        EXPECT_FALSE(title);
        // The width is fixed at 450, while the height may be smaller than its limit of 450.
        EXPECT_EQ(gate->width(), 450);
        EXPECT_LE(gate->height(), 450);
    } else {
        EXPECT_EQ(root->navigator()->kindAt(top), RouteKind::page);
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), u"Log in"_s);
        // The way back of a full page.
        press(gate, u"back_button"_s);
        EXPECT_EQ(root->navigator()->depth(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(AuthGate, AuthGateLayouts,
    testing::Values(SignInLayoutCase { "wide", true }, SignInLayoutCase { "narrow", false }),
    [](const auto &info) { return std::string(info.param.name); });

// --- The REST client's sign-in page --------------------------------------------------------

class Refusals : public testing::TestWithParam<SignInLayoutCase> {};

// Nobody opens the page here: showing the root sends a listing, the service refuses it, and the
// client opens the page and holds the listing back until the page has closed.
TEST_P(Refusals, OpenTheSignInPageThenRepeatOnce)
{
    test::MessageRecorder messages;
    test::IdentityWorld world;
    world.identity.addIdentity(signInEmail, signInPassword, true);
    // Has to precede showRoot(), since the first listing goes out once the root is shown.
    world.requireSignIn();
    PipelineDetail stored;
    stored.id = randomId();
    stored.name = u"Server pipeline"_s;
    world.service.addPipeline(stored.id, stored.toJson());
    auto root = world.shell.showRoot(GetParam().wide ? QSize(1200, 700) : QSize(420, 800));
    ASSERT_TRUE(test::waitUntil([&] { return root->navigator()->hasRoute(u"sign_in"_s); }));
    auto *gate = qobject_cast<AuthGate *>(root->navigator()->topContent());
    ASSERT_TRUE(gate);
    // No flag is passed in this test; the layout must follow from the window, wide at 1200 and
    // narrow at 420.
    EXPECT_EQ(gate->isWide(), GetParam().wide);
    EXPECT_EQ(root->navigator()->kindAt(root->navigator()->depth() - 1),
        GetParam().wide ? RouteKind::dialog : RouteKind::page);
    test::typeInto(gate, u"username_input"_s, signInEmail);
    test::typeInto(gate, u"password_input"_s, signInPassword);
    press(gate, u"login_button"_s);
    PipelineList *list = test::listOf(*root);
    // The repeat may come after the reload of the list has answered.
    ASSERT_TRUE(test::waitUntil([&] {
        return root->navigator()->depth() == 1 && !list->isLoading()
            && list->pipelines().size() == 1
            && world.service.requests(u"GET"_s, u"/v1/pipelines"_s).size() == 3;
    }));
    // Gives a fourth listing time to show up before the count is asserted.
    settle();
    EXPECT_EQ(list->pipelines()[0]->name, u"Server pipeline"_s);
    EXPECT_FALSE(list->hasFailed());
    const QString token = world.identity.sessionTokens().value(0);
    const auto listings = world.service.requests(u"GET"_s, u"/v1/pipelines"_s);
    // The refused one, its one repeat with the token, and the reload of the home list.
    ASSERT_EQ(listings.size(), 3u);
    EXPECT_EQ(listings[0].header(u"Authorization"_s).trimmed(), u"Bearer"_s);
    // Starts at 1 to skip the refused listing. The repeat and the reload may come in either order,
    // as both must carry the same token.
    for (size_t i = 1; i < listings.size(); ++i)
        EXPECT_EQ(listings[i].header(u"Authorization"_s).toStdString(),
            (u"Bearer "_s + token).toStdString());
    EXPECT_EQ(world.accountTokens(), QStringList { token });
    EXPECT_EQ(messages.leaking({ token, signInPassword }), QStringList());
}

// Closing the page without signing in still releases the held listing. Its repeat goes out without
// a token and is refused again, and that second refusal must not open the page anew, or the user
// could not get rid of it.
TEST_P(Refusals, ClosedUnsignedRepeatOnceAndOpenNoSecondPage)
{
    test::IdentityWorld world;
    world.requireSignIn();
    auto root = world.shell.showRoot(GetParam().wide ? QSize(1200, 700) : QSize(420, 800));
    ASSERT_TRUE(test::waitUntil([&] { return root->navigator()->hasRoute(u"sign_in"_s); }));
    closeRoute(root->navigator()->topContent());
    PipelineList *list = test::listOf(*root);
    ASSERT_TRUE(test::waitUntil([&] { return !list->isLoading(); }));
    settle();
    // One refused listing and one repeat; with no sign-in there is no reload to make it three.
    EXPECT_EQ(world.service.requests(u"GET"_s, u"/v1/pipelines"_s).size(), 2u);
    EXPECT_EQ(root->navigator()->depth(), 1);
    EXPECT_FALSE(world.pack().loggedIn());
}

INSTANTIATE_TEST_SUITE_P(ApiClient, Refusals,
    testing::Values(SignInLayoutCase { "wide", true }, SignInLayoutCase { "narrow", false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SignInFactory, TakesTheClientsLayoutFlagAtTheMomentOfTheRefusal)
{
    test::IdentityWorld world;
    auto root = world.shell.showRoot();
    // Created before the flag is set, and the same factory is called twice: a factory that copied
    // the flag on creation would give the same layout both times.
    const auto factory = signInFactory(world.pack());
    world.pack().apiClient().setWide(true);
    SignInRoute wide = factory();
    EXPECT_TRUE(wide.asDialog);
    EXPECT_TRUE(qobject_cast<AuthGate *>(wide.page)->isWide());
    world.pack().apiClient().setWide(false);
    SignInRoute narrow = factory();
    EXPECT_FALSE(narrow.asDialog);
    EXPECT_FALSE(qobject_cast<AuthGate *>(narrow.page)->isWide());
    // The pages were not handed to a navigator, so the test has to delete them itself.
    delete wide.page;
    delete narrow.page;
}

} // namespace
} // namespace plenwick
