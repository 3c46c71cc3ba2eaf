/*
 * Covers the sign-up page, the dialog that asks for the mailed code, and the six-cell field inside
 * that dialog. Most tests start from one fixture that opens the sign-in page and then the sign-up
 * page on top of it, fills in the form and submits it to reach the dialog. The registration
 * creates the identity, but the user counts as signed in only after the code has been accepted, so
 * many tests check the login state and the posted tokens next to the texts on screen. Countdown
 * tests call tick() themselves and do not wait for real seconds. The last tests send keys and are
 * skipped where the platform gives no keyboard focus.
 */
#include "pipeline/services/service_pack.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/kit/push_widget.h"
#include "ui/shell/auth_gate.h"
#include "ui/shell/identity_fixture.h"
#include "ui/shell/pin_code_dialog.h"
#include "ui/shell/pin_code_field.h"
#include "ui/shell/sign_up_page.h"
#include "ui/ui_test_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <ostream>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::press;
using test::settle;

const QString signUpEmail = u"new@example.com"_s;
const QString signUpPassword = u"Secret123"_s;
const QString signUpFallbackText = u"Something went wrong, please try again later"_s;

// The sign-in page with the sign-up page opened from it, narrow unless told.
struct SignUpFlow {
    // Declared before the root, so it is destroyed after it: the widgets never outlive the
    // services they use.
    test::IdentityWorld world;
    std::unique_ptr<Plenwick> root;
    // Guarded pointers turn null when the widget is destroyed, which is how the tests see that a
    // page has really gone.
    QPointer<AuthGate> gate;
    QPointer<SignupPage> page;

    // The page is read straight after the press, so the button must open it without waiting for a
    // reply. A failed cast leaves null, which tests can assert on.
    explicit SignUpFlow(bool wide = false)
    {
        root = world.shell.showRoot(wide ? QSize(1200, 800) : QSize(420, 800));
        gate = test::openAuthGate(*root, world.pack(), wide);
        press(gate, u"sign_up_button"_s);
        page = qobject_cast<SignupPage *>(root->navigator()->topContent());
    }

    // Replaces nothing on the services' side and does not submit; each caller presses the button
    // when its script is ready.
    void fill(const QString &address, const QString &secret, const QString &repeat)
    {
        test::typeInto(page, u"email_input"_s, address);
        test::typeInto(page, u"signup_password_input"_s, secret);
        test::typeInto(page, u"repeat_password_input"_s, repeat);
    }

    // Needs an open page and an existing key, since the found field is used without a null check.
    // An empty string means that no error is shown.
    QString fieldError(const QString &key) const
    {
        return find<OutlinedTextField>(page, key)->errorText();
    }

    QString formError() const
    {
        // A hidden label counts as no error, even if it still holds an old text. Asking relative
        // to the page keeps the answer independent of whether the window itself is on screen.
        auto *label = find<QLabel>(page, u"signup_error"_s);
        return label->isVisibleTo(page) ? label->text() : QString();
    }

    // Signs up as typed and waits for the code dialog.
    PinCodeDialog *signUpToCode()
    {
        press(page, u"signup_submit"_s);
        // The result of the wait is dropped on purpose: after a timeout the next line returns
        // null, and the caller asserts on that.
        test::waitUntil([&] { return test::topPinDialog(*root) != nullptr; });
        return test::topPinDialog(*root);
    }
};

// The three error texts belong to the three fields; an empty one demands that the field shows
// none.
struct ValidationCase {
    const char *name;
    const char *email;
    const char *password;
    const char *repeat;
    const char *emailError;
    const char *passwordError;
    const char *repeatError;
};

void PrintTo(const ValidationCase &c, std::ostream *os)
{
    *os << c.name;
}

class SignupValidations : public testing::TestWithParam<ValidationCase> {};

// Shared by the four rows in which the password is typed but does not meet the rule.
const char *weak = "Password should include at least one upper case, one lower case and one digit, "
                   "and at least 8 characters in length";

TEST_P(SignupValidations, ShowUnderTheFieldsAndSendNothing)
{
    const ValidationCase &c = GetParam();
    SignUpFlow flow;
    ASSERT_TRUE(flow.page);
    flow.fill(
        QString::fromUtf8(c.email), QString::fromUtf8(c.password), QString::fromUtf8(c.repeat));
    press(flow.page, u"signup_submit"_s);
    EXPECT_EQ(flow.fieldError(u"email_input"_s), QString::fromUtf8(c.emailError));
    EXPECT_EQ(flow.fieldError(u"signup_password_input"_s), QString::fromUtf8(c.passwordError));
    EXPECT_EQ(flow.fieldError(u"repeat_password_input"_s), QString::fromUtf8(c.repeatError));
    // Covers requests of any kind, so not even a registration flow may be opened for input that
    // the form refuses.
    EXPECT_TRUE(flow.world.identity.requests().empty());
    EXPECT_EQ(flow.root->navigator()->topContent(), flow.page.data());
}

// The rows for a weak password break one part of the rule each: "Secre12" has a capital, small
// letters and digits but only 7 characters, while "secret123" is long enough and lacks only the
// capital. In empty_password the repeat is empty too; the two match, so only the password field
// complains.
INSTANTIATE_TEST_SUITE_P(SignupForm, SignupValidations,
    testing::Values(ValidationCase { "empty_email", "", "Secret123", "Secret123",
                        "Please enter email address", "", "" },
        ValidationCase { "bad_email", "new@", "Secret123", "Secret123",
            "Please enter a valid email address", "", "" },
        ValidationCase { "email_with_space", "new user@example.com", "Secret123", "Secret123",
            "Please enter a valid email address", "", "" },
        ValidationCase {
            "empty_password", "new@example.com", "", "", "", "Please enter password", "" },
        ValidationCase {
            "seven_characters", "new@example.com", "Secre12", "Secre12", "", weak, "" },
        ValidationCase { "no_digit", "new@example.com", "Secretsss", "Secretsss", "", weak, "" },
        ValidationCase { "no_capital", "new@example.com", "secret123", "secret123", "", weak, "" },
        ValidationCase { "no_small", "new@example.com", "SECRET123", "SECRET123", "", weak, "" },
        ValidationCase {
            "repeat_empty", "new@example.com", "Secret123", "", "", "", "Password not match" },
        ValidationCase { "repeat_different", "new@example.com", "Secret123", "Secret124", "", "",
            "Password not match" }),
    [](const auto &info) { return std::string(info.param.name); });

// A reply scripted for the registration, or no service at all, with the text the form must show
// for it.
struct RefusalCase {
    const char *name;
    int status; // 0: stopped service
    QByteArray body;
    const char *text; // nullptr: the connection's own text
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class SignupRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(SignupRefusals, ShowTheirTextUnderTheFields)
{
    const RefusalCase &c = GetParam();
    SignUpFlow flow;
    if (c.status == 0)
        flow.world.identity.stop();
    else
        flow.world.identity.setReply(
            u"POST"_s, u"/self-service/registration"_s, { c.status, c.body });
    flow.fill(signUpEmail, signUpPassword, signUpPassword);
    press(flow.page, u"signup_submit"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !flow.formError().isEmpty(); }));
    // The text of a failed connection is not fixed by the test; it is enough that it differs from
    // the fallback.
    if (c.text)
        EXPECT_EQ(flow.formError(), QString::fromUtf8(c.text));
    else
        EXPECT_NE(flow.formError(), signUpFallbackText);
    // The form's own error and the visible label must not drift apart.
    EXPECT_EQ(flow.page->form()->errorText(), flow.formError());
    // By the time the text is shown the loader has closed and no code dialog has opened.
    EXPECT_FALSE(find(flow.root->navigator(), u"loader_dialog"_s));
    EXPECT_FALSE(test::topPinDialog(*flow.root));
    EXPECT_EQ(flow.root->navigator()->topContent(), flow.page.data());
    EXPECT_FALSE(flow.world.pack().loggedIn());
}

// A status of 200 is not enough: no_item has a token but nothing to verify, no_token has a
// verification flow but no token, and the form needs both to go on.
INSTANTIATE_TEST_SUITE_P(SignupForm, SignupRefusals,
    testing::Values(RefusalCase { "list", 400, R"([{"text":"Too weak"}])", "Too weak" },
        RefusalCase { "text", 400, R"("Try later")", "Try later" },
        RefusalCase {
            "object", 400, R"({"ui":{}})", "Something went wrong, please try again later" },
        RefusalCase { "server_error", 500, "", "Something went wrong, please try again later" },
        RefusalCase { "no_item", 200, R"({"session_token":"t","continue_with":[]})",
            "Something went wrong, please try again later" },
        RefusalCase { "no_token", 200,
            R"({"continue_with":[{"action":"show_verification_ui","flow":{"id":"v"}}]})",
            "Something went wrong, please try again later" },
        RefusalCase { "stopped_service", 0, "", nullptr }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SignupForm, AKnownAddressIsRefusedWithTheServicesText)
{
    SignUpFlow flow;
    // The password differs from the one typed below, so the refusal can only be about the address.
    flow.world.identity.addIdentity(signUpEmail, u"Other123"_s, true);
    flow.fill(signUpEmail, signUpPassword, signUpPassword);
    press(flow.page, u"signup_submit"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !flow.formError().isEmpty(); }));
    EXPECT_EQ(flow.formError(), FakeIdentityService::knownAddress);
    // Another try clears the text first.
    flow.fill(u"second@example.com"_s, signUpPassword, signUpPassword);
    // Reaching the dialog proves that the first refusal does not block the form.
    ASSERT_TRUE(flow.signUpToCode());
    EXPECT_TRUE(flow.formError().isEmpty());
}

// The reply names two verification flows. The dialog does not show which one it uses, so the test
// presses the resend button and reads the flow from the request.
TEST(SignupForm, TheLastVerificationItemGivesTheFlow)
{
    SignUpFlow flow;
    flow.world.identity.setReply(u"POST"_s, u"/self-service/registration"_s,
        { 200,
            R"({"session_token":"tok-last","continue_with":[)"
            R"({"action":"show_verification_ui","flow":{"id":"verification-first"}},)"
            R"({"action":"show_verification_ui","flow":{"id":"verification-last"}}]})" });
    flow.fill(signUpEmail, signUpPassword, signUpPassword);
    PinCodeDialog *dialog = flow.signUpToCode();
    ASSERT_TRUE(dialog);
    // Sixty ticks run the countdown down to 0; before that the resend button is disabled.
    for (int i = 0; i < 60; ++i)
        dialog->tick();
    press(dialog, u"resend_button"_s);
    ASSERT_TRUE(test::waitUntil([&] {
        return flow.world.identity.requests(u"POST"_s, u"/self-service/verification"_s).size() == 1;
    }));
    EXPECT_EQ(
        flow.world.identity.requests(u"POST"_s, u"/self-service/verification"_s)[0].query.value(
            u"flow"_s),
        u"verification-last"_s);
}

// --- The code dialog after a sign-up ------------------------------------------------------

TEST(PinCodeDialog, CountsDownThenOffersResendOnce)
{
    SignUpFlow flow;
    flow.fill(signUpEmail, signUpPassword, signUpPassword);
    PinCodeDialog *dialog = flow.signUpToCode();
    ASSERT_TRUE(dialog);
    auto *resend = find<QPushButton>(dialog, u"resend_button"_s);
    EXPECT_EQ(resend->text(), u"Resend(60)"_s);
    EXPECT_FALSE(resend->isEnabled());
    EXPECT_TRUE(dialog->timer()->isActive());
    EXPECT_EQ(dialog->timer()->interval(), 1000);
    // 59 ticks take the countdown from 60 to 1, the last value at which the button must still be
    // disabled; the tick after this loop enables it.
    for (int i = 0; i < 59; ++i)
        dialog->tick();
    EXPECT_EQ(resend->text(), u"Resend(1)"_s);
    EXPECT_FALSE(resend->isEnabled());
    dialog->tick();
    EXPECT_EQ(resend->text(), u"Resend"_s);
    EXPECT_TRUE(resend->isEnabled());
    // The sign-up has already mailed a code, so the resend is measured against this count and not
    // against 0.
    const auto before = flow.world.identity.outbox().size();
    press(dialog, u"resend_button"_s);
    // The countdown restarts with the press, before any reply, so a second press cannot send
    // another request in the meantime.
    EXPECT_EQ(resend->text(), u"Resend(60)"_s);
    EXPECT_FALSE(resend->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return flow.world.identity.outbox().size() == before + 1; }));
    const auto resends = flow.world.identity.requests(u"POST"_s, u"/self-service/verification"_s);
    ASSERT_EQ(resends.size(), 1u);
    // Submitting a code and asking for a new one use the same path; the address in the body is
    // what marks this as a request for a mail.
    EXPECT_EQ(resends[0].body, R"({"email":"new@example.com","method":"code"})");
    EXPECT_TRUE(dialog->errorText().isEmpty());
}

TEST(PinCodeDialog, SubmitNeedsSixDigitsAndRefusesLetters)
{
    SignUpFlow flow;
    flow.fill(signUpEmail, signUpPassword, signUpPassword);
    PinCodeDialog *dialog = flow.signUpToCode();
    ASSERT_TRUE(dialog);
    auto *submit = find<QPushButton>(dialog, u"submit_button"_s);
    auto *field = dialog->findChild<PinCodeField *>();
    EXPECT_FALSE(submit->isEnabled());
    // Fills cells 0 to 4 and leaves cell 5, the last, for the steps below.
    test::typeCode(dialog, u"12345"_s);
    EXPECT_EQ(field->code(), u"12345"_s);
    EXPECT_FALSE(submit->isEnabled());
    // A letter is refused where a digit would go.
    test::keyClick(field->cell(5), Qt::Key_A, u"a"_s);
    settle();
    EXPECT_EQ(field->cell(5)->text(), QString());
    EXPECT_FALSE(submit->isEnabled());
    test::keyClick(field->cell(5), Qt::Key_6, u"6"_s);
    settle();
    EXPECT_EQ(field->code(), u"123456"_s);
    EXPECT_TRUE(submit->isEnabled());
    // Backspace clears the last cell; in an empty cell it goes back and clears that one.
    test::keyClick(field->cell(5), Qt::Key_Backspace);
    settle();
    EXPECT_EQ(field->code(), u"12345"_s);
    EXPECT_FALSE(submit->isEnabled());
    // Cell 5 is empty by now, so this press clears cell 4 and 12345 becomes 1234.
    test::keyClick(field->cell(5), Qt::Key_Backspace);
    settle();
    EXPECT_EQ(field->code(), u"1234"_s);
}

// Several digits arriving in the first cell at once must end up one to a cell, and the signal must
// hand out the joined code.
TEST(PinCodeField, PastingSixDigitsFillsTheCells)
{
    PinCodeField field;
    QString seen;
    // Keeps only the latest value, so the number of signals sent while the cells fill does not
    // matter.
    QObject::connect(&field, &PinCodeField::codeChanged, [&](const QString &code) { seen = code; });
    field.cell(0)->insert(u"654321"_s);
    Q_EMIT field.cell(0)->textEdited(field.cell(0)->text());
    EXPECT_EQ(field.code(), u"654321"_s);
    EXPECT_EQ(seen, u"654321"_s);
    for (int i = 0; i < PinCodeField::cellCount; ++i)
        EXPECT_EQ(field.cell(i)->text().size(), 1) << i;
    // The hints may hold other flags as well, so only the digits flag is compared.
    EXPECT_EQ(field.cell(0)->inputMethodHints() & Qt::ImhDigitsOnly, Qt::ImhDigitsOnly);
}

struct WrongCodeCase {
    const char *name;
    int status; // 0: the stand-in's own answer to a wrong code (200, "sent_email")
    const char *body;
    const char *text;
};

void PrintTo(const WrongCodeCase &c, std::ostream *os)
{
    *os << c.name;
}

class WrongCodes : public testing::TestWithParam<WrongCodeCase> {};

// A code that is refused must leave everything as it was: dialog open, address unverified, user
// signed out. The text has to be the same in the dialog's state and in its label.
TEST_P(WrongCodes, KeepTheDialogOpenWithTheText)
{
    const WrongCodeCase &c = GetParam();
    test::MessageRecorder messages;
    SignUpFlow flow;
    flow.fill(signUpEmail, signUpPassword, signUpPassword);
    PinCodeDialog *dialog = flow.signUpToCode();
    ASSERT_TRUE(dialog);
    const QString code = flow.world.identity.lastCode(signUpEmail);
    // The mailed code is not known beforehand. Should it happen to be 111111, the test types
    // 222222, so the typed code is wrong in every run.
    const QString wrong = code == u"111111"_s ? u"222222"_s : u"111111"_s;
    // Scripted only now, after the sign-up has finished, so the reply meets the submitted code.
    if (c.status)
        flow.world.identity.setReply(
            u"POST"_s, u"/self-service/verification"_s, { c.status, c.body });
    test::typeCode(dialog, wrong);
    press(dialog, u"submit_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->errorText().isEmpty(); }));
    EXPECT_EQ(dialog->errorText(), QString::fromUtf8(c.text));
    EXPECT_EQ(find<QLabel>(dialog, u"pin_error"_s)->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(flow.root->navigator()->topContent(), dialog);
    EXPECT_FALSE(find(flow.root->navigator(), u"loader_dialog"_s));
    EXPECT_FALSE(flow.world.pack().loggedIn());
    // The registration has already produced a session token, but it must not reach the account
    // service before the code is accepted.
    EXPECT_TRUE(flow.world.accountTokens().isEmpty());
    EXPECT_EQ(flow.world.identity.verified(signUpEmail), false);
    EXPECT_EQ(messages.leaking(flow.world.identity.sessionTokens()
                  + QStringList { signUpPassword, wrong, code }),
        QStringList());
}

// In sent_email the service answers a wrong code with status 200, so the dialog has to judge by
// the state in the reply and not by the status alone.
INSTANTIATE_TEST_SUITE_P(PinCodeDialog, WrongCodes,
    testing::Values(WrongCodeCase { "sent_email", 0, "",
                        "The verification code is invalid or has already been used. Please "
                        "try again." },
        WrongCodeCase {
            "refused", 400, R"([{"text":"The code has expired"}])", "The code has expired" },
        WrongCodeCase { "refused_object", 400, R"({"ui":{}})",
            "Something went wrong, please try again later" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PinCodeDialog, AFailedResendShowsItsText)
{
    SignUpFlow flow;
    flow.fill(signUpEmail, signUpPassword, signUpPassword);
    PinCodeDialog *dialog = flow.signUpToCode();
    ASSERT_TRUE(dialog);
    // The dialog is already open, so this refusal answers the resend and not the sign-up.
    flow.world.identity.setReply(u"POST"_s, u"/self-service/verification"_s,
        FakeIdentityService::refusal({ u"Too many codes"_s }, 429));
    for (int i = 0; i < 60; ++i)
        dialog->tick();
    press(dialog, u"resend_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->errorText().isEmpty(); }));
    EXPECT_EQ(dialog->errorText(), u"Too many codes"_s);
}

// The parameter is the layout: false for narrow, true for wide.
class CorrectCodes : public testing::TestWithParam<bool> {};

TEST_P(CorrectCodes, SignInAndCloseTheDialogAndBothPages)
{
    test::MessageRecorder messages;
    SignUpFlow flow(GetParam());
    flow.fill(signUpEmail, signUpPassword, signUpPassword);
    // Guarded, because the dialog is expected to be destroyed during the test.
    QPointer<PinCodeDialog> dialog = flow.signUpToCode();
    ASSERT_TRUE(dialog);
    const QString code = flow.world.identity.lastCode(signUpEmail);
    test::typeCode(dialog, code);
    press(dialog, u"submit_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return flow.root->navigator()->depth() == 1; }));
    // Lets pending events run, deferred deletions among them, before the guarded pointers are
    // checked.
    settle();
    EXPECT_FALSE(dialog);
    EXPECT_FALSE(flow.page);
    EXPECT_FALSE(flow.gate);
    EXPECT_TRUE(flow.world.pack().loggedIn());
    EXPECT_EQ(flow.world.identity.verified(signUpEmail), true);
    const QString token = flow.world.identity.sessionTokens().value(0);
    // Exactly one entry: the token of the sign-up is registered once, although a dialog and two
    // pages close on the way.
    EXPECT_EQ(flow.world.accountTokens(), QStringList { token });
    EXPECT_EQ(messages.leaking({ token, signUpPassword, code }), QStringList());
}

INSTANTIATE_TEST_SUITE_P(PinCodeDialog, CorrectCodes, testing::Values(false, true),
    [](const auto &info) { return std::string(info.param ? "wide" : "narrow"); });

// Unlike a login with the right password, a sign-up whose code dialog is dismissed ends signed
// out. The identity stays registered and unverified, and both pages close as they do after
// success.
TEST(PinCodeDialog, DismissedClosesBothPagesSignedOut)
{
    SignUpFlow flow;
    flow.fill(signUpEmail, signUpPassword, signUpPassword);
    QPointer<PinCodeDialog> dialog = flow.signUpToCode();
    ASSERT_TRUE(dialog);
    // Belongs to the dialog, so it may be used only until the dialog closes.
    QTimer *timer = dialog->timer();
    EXPECT_TRUE(timer->isActive());
    // Escape, as the keyboard dismisses a dialog.
    test::keyClick(
        flow.root->navigator()->findChildren<QWidget *>(u"route"_s).last(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return flow.root->navigator()->depth() == 1; }));
    settle();
    // Gone with its timer: nothing ticks after closing.
    EXPECT_FALSE(dialog);
    EXPECT_FALSE(flow.page);
    EXPECT_FALSE(flow.gate);
    EXPECT_FALSE(flow.world.pack().loggedIn());
    EXPECT_TRUE(flow.world.accountTokens().isEmpty());
    EXPECT_EQ(flow.world.identity.verified(signUpEmail), false);
}

// The timer follows visibility: it is idle before the first show, runs while the dialog is visible
// and stops on hiding. The two callbacks end at once without a value, as no button is pressed
// here.
TEST(PinCodeDialog, StopsTickingWhenHidden)
{
    PinCodeDialog dialog(
        [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
        [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
    EXPECT_FALSE(dialog.timer()->isActive());
    dialog.show();
    EXPECT_TRUE(dialog.timer()->isActive());
    dialog.hide();
    EXPECT_FALSE(dialog.timer()->isActive());
    // No full second has passed, so the countdown still has its starting value.
    EXPECT_EQ(dialog.countdown(), 60);
}

// Going back from the sign-up page does not return to the sign-in page beneath it; depth 1 means
// that both have closed.
TEST(SignupPage, ClosingItClosesTheSignInPageToo)
{
    SignUpFlow flow;
    ASSERT_TRUE(flow.page);
    press(flow.page, u"back_button"_s);
    ASSERT_TRUE(test::waitUntil([&] { return flow.root->navigator()->depth() == 1; }));
    EXPECT_FALSE(flow.world.pack().loggedIn());
}

TEST(SignupPage, WideIsAFixedDialogThatScrolls)
{
    SignUpFlow flow(true);
    ASSERT_TRUE(flow.page);
    const int top = flow.root->navigator()->depth() - 1;
    EXPECT_EQ(flow.root->navigator()->kindAt(top), RouteKind::dialog);
    // The size stays 400 by 300 in a window of 1200 by 800, so a form taller than that has to
    // scroll.
    EXPECT_EQ(flow.page->size(), QSize(400, 300));
    EXPECT_TRUE(find(flow.page, u"page_scroll"_s));
}

} // namespace
} // namespace plenwick

namespace plenwick {
namespace {

TEST(PinCodeField, TypingMovesOnAndBackspaceGoesBack)
{
    QWidget window;
    auto *field = new PinCodeField(&window);
    // Focus can move between cells only in a shown and active window, hence the activation before
    // the first setFocus().
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    field->cell(0)->setFocus();
    settle();
    if (!field->cell(0)->hasFocus())
        GTEST_SKIP() << "this platform gives no keyboard focus";
    test::keyClick(field->cell(0), Qt::Key_4, u"4"_s);
    settle();
    EXPECT_TRUE(field->cell(1)->hasFocus());
    test::keyClick(field->cell(1), Qt::Key_2, u"2"_s);
    settle();
    EXPECT_TRUE(field->cell(2)->hasFocus());
    // Cell 2 is still empty, so Backspace returns to cell 1 and clears its 2, which leaves only
    // the 4 in cell 0.
    test::keyClick(field->cell(2), Qt::Key_Backspace);
    settle();
    EXPECT_TRUE(field->cell(1)->hasFocus());
    EXPECT_EQ(field->code(), u"4"_s);
}

TEST(AuthGate, EscapeClosesTheNarrowPage)
{
    test::IdentityWorld world;
    auto root = world.shell.showRoot();
    AuthGate *gate = test::openAuthGate(*root, world.pack(), false);
    root->activateWindow();
    QApplication::setActiveWindow(root.get());
    // Puts the focus inside the page, so that Escape starts from a text field as it would for a
    // user who is typing.
    find<OutlinedTextField>(gate, u"username_input"_s)->lineEdit()->setFocus();
    settle();
    QWidget *focused = QApplication::focusWidget();
    if (!focused)
        GTEST_SKIP() << "this platform gives no keyboard focus";
    // This name hides the press() helper for the rest of the test.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    // Through the application, so shortcuts see it as they see a real key.
    QApplication::sendEvent(focused, &press);
    QApplication::sendEvent(focused, &release);
    settle();
    EXPECT_EQ(root->navigator()->depth(), 1);
}

} // namespace
} // namespace plenwick
