/*
 * Saves a screenshot of every sign-in related screen in both themes and both widths. A table of
 * screens is multiplied into cases, and the single test brings the shell into the state a case
 * asks for, lets it settle and saves the picture under the case's name. Theme and token are set
 * before the root is shown, so the widgets are built with them.
 */
#include "pipeline/services/service_pack.h"
#include "support/run_task.h"
#include "ui/shell/auth_gate.h"
#include "ui/shell/identity_fixture.h"
#include "ui/shell/pin_code_dialog.h"
#include "ui/shell/settings.h"
#include "ui/shell/sign_up_page.h"
#include "ui/ui_test_support.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <ostream>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::press;
using test::settle;

enum class SignInScreen {
    authGate,
    signupEmpty,
    signupMessages,
    pinCounting,
    pinReady,
    settingsSignedOut,
    settingsSignedIn
};

struct ScreenShot {
    const char *name;
    SignInScreen screen;
};

// The names end up in test names and picture names, so they must be unique and hold only letters,
// digits and underscores.
const ScreenShot screens[] = {
    { "auth_gate", SignInScreen::authGate },
    { "signup_empty", SignInScreen::signupEmpty },
    { "signup_messages", SignInScreen::signupMessages },
    { "pin_code_counting", SignInScreen::pinCounting },
    { "pin_code_ready", SignInScreen::pinReady },
    { "settings_signed_out", SignInScreen::settingsSignedOut },
    { "settings_signed_in", SignInScreen::settingsSignedIn },
};

struct SignInShotCase {
    ScreenShot screen;
    bool light;
    bool wide;

    // Names both the test and its picture: "auth_gate" in the light theme and wide gives
    // "auth_gate_light_wide".
    std::string name() const
    {
        return std::string(screen.name) + (light ? "_light" : "_dark")
            + (wide ? "_wide" : "_narrow");
    }
};

void PrintTo(const SignInShotCase &c, std::ostream *os)
{
    *os << c.name();
}

// Seven screens, two themes and two widths give 28 cases; a new row in the table adds four.
std::vector<SignInShotCase> signInAllShots()
{
    std::vector<SignInShotCase> shots;
    for (const ScreenShot &screen : screens)
        for (bool light : { true, false })
            for (bool wide : { true, false })
                shots.push_back({ screen, light, wide });
    return shots;
}

class SignInShots : public testing::TestWithParam<SignInShotCase> {};

TEST_P(SignInShots, LookRight)
{
    const SignInShotCase &c = GetParam();
    // Fixed, so a picture that shows the version stays the same from build to build.
    QCoreApplication::setApplicationVersion(u"0.1.0"_s);
    test::IdentityWorld world;
    world.shell.prefs->setString(u"themeMode"_s, c.light ? u"light"_s : u"dark"_s);
    if (c.screen.screen == SignInScreen::settingsSignedIn)
        runTask(world.pack().setToken(u"tok-shot"_s));
    auto root = world.shell.showRoot(c.wide ? QSize(1200, 760) : QSize(420, 800));
    QWidget *top = root->navigator()->topContent();
    switch (c.screen.screen) {
    case SignInScreen::authGate:
        test::openAuthGate(*root, world.pack(), c.wide);
        break;
    case SignInScreen::signupEmpty:
    case SignInScreen::signupMessages: {
        AuthGate *gate = test::openAuthGate(*root, world.pack(), c.wide);
        press(gate, u"sign_up_button"_s);
        if (c.screen.screen == SignInScreen::signupMessages) {
            auto *page = root->navigator()->topContent();
            // Both inputs break the form's rules: the address has no domain, and the password is
            // five small letters. The form therefore stays open with its messages.
            test::typeInto(page, u"email_input"_s, u"ann@"_s);
            test::typeInto(page, u"signup_password_input"_s, u"short"_s);
            press(page, u"signup_submit"_s);
        }
        break;
    }
    case SignInScreen::pinCounting:
    case SignInScreen::pinReady: {
        // Drops the dialog's answer to turn Task<bool> into Task<void>. The task is a by-value
        // parameter, so it lives as long as the wrapping coroutine.
        const auto shown
            = [](QCoro::Task<bool> dialog) -> QCoro::Task<void> { co_await std::move(dialog); };
        // Watched and not run to its end, because the dialog must still be open when the picture
        // is taken.
        test::watch(shown(showPinDialog(top, u"verification-1"_s, world.pack(),
            world.pack().authClient(), u"tok"_s, u"ann@example.com"_s)));
        settle();
        PinCodeDialog *dialog = test::topPinDialog(*root);
        ASSERT_TRUE(dialog);
        // The countdown starts at 60, so 17 ticks leave 43.
        for (int i = 0; i < 17; ++i)
            dialog->tick();
        if (c.screen.screen == SignInScreen::pinReady) {
            // The remaining 43 ticks bring the countdown to 0, which enables the resend button;
            // the six digits then enable the submit button.
            for (int i = 0; i < 43; ++i)
                dialog->tick();
            test::typeCode(dialog, u"482913"_s);
        }
        break;
    }
    case SignInScreen::settingsSignedOut:
    case SignInScreen::settingsSignedIn:
        press(root.get(), u"settings_button"_s);
        break;
    }
    settle();
    const QString path = test::saveScreenshot(root.get(), QString::fromStdString(c.name()));
    // A missing file has size 0, so a failed save is caught here too.
    EXPECT_GT(QFileInfo(path).size(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Screenshots, SignInShots, testing::ValuesIn(signInAllShots()),
    [](const auto &info) { return info.param.name(); });

} // namespace
} // namespace plenwick
