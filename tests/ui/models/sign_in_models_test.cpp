/*
 * Checks the rules behind the sign-up form, the code entry and the settings page. The form model
 * collects three fields and validate() judges them together, returning one message for each. The
 * code model has no timer of its own in these tests: tick() stands for each passing second, which
 * lets a minute be checked at once. The settings model maps a stored theme text to a segment index
 * and back.
 */
#include "ui/models/pin_code_model.h"
#include "ui/models/settings_model.h"
#include "ui/models/sign_up_form_model.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;

namespace plenwick {
namespace {

struct PasswordCase {
    const char *name;
    const char *password;
    bool accepted;
};

void PrintTo(const PasswordCase &c, std::ostream *os)
{
    *os << c.name;
}

class Passwords : public testing::TestWithParam<PasswordCase> {};

TEST_P(Passwords, NeedCapitalSmallDigitAndEight)
{
    EXPECT_EQ(pwdValidator(QString::fromUtf8(GetParam().password)), GetParam().accepted);
}

// Each refused case misses one requirement. The non-ASCII one has eight characters, but its
// letters do not count as capital or small, while an é beside the required characters does no
// harm. "Se 1 2 3 " passes only because its spaces count towards the length: five other characters
// would be too few. A line end is refused even with a good password on both sides. That literal is
// split before "12" because the hex escape would otherwise take in the digits.
INSTANTIATE_TEST_SUITE_P(PwdValidator, Passwords,
    testing::Values(PasswordCase { "eight_with_all", "Secret12", true },
        PasswordCase { "long", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaA1", true },
        PasswordCase { "seven", "Secre12", false }, PasswordCase { "no_digit", "Secretsss", false },
        PasswordCase { "no_capital", "secret123", false },
        PasswordCase { "no_small", "SECRET123", false },
        PasswordCase { "non_ascii_letters_only",
            "\xc3\x84\xc3\xa4\xc3\x96\xc3\xb6\xc3\xbc\xc3\x9f"
            "12",
            false },
        PasswordCase { "non_ascii_with_rule", "Secr\xc3\xa9t12", true },
        PasswordCase { "line_end_inside", "Secret12\nSecret12", false },
        PasswordCase { "spaces_count", "Se 1 2 3 ", true }),
    [](const auto &info) { return std::string(info.param.name); });

// An empty expected message means that the field is accepted.
struct SignupCase {
    const char *name;
    const char *email;
    const char *password;
    const char *repeat;
    QString emailMessage;
    QString passwordMessage;
    QString repeatMessage;
};

void PrintTo(const SignupCase &c, std::ostream *os)
{
    *os << c.name;
}

class SignupValidation : public testing::TestWithParam<SignupCase> {};

TEST_P(SignupValidation, GivesEachFieldItsMessage)
{
    const SignupCase &c = GetParam();
    SignupFormModel model;
    model.setEmail(QString::fromUtf8(c.email));
    model.setPassword(QString::fromUtf8(c.password));
    model.setRepeat(QString::fromUtf8(c.repeat));
    const SignupMessages messages = model.validate();
    EXPECT_EQ(messages.email, c.emailMessage);
    EXPECT_EQ(messages.password, c.passwordMessage);
    EXPECT_EQ(messages.repeat, c.repeatMessage);
    // The form is valid exactly when all three messages are empty, so a new message has to be
    // included in valid() as well.
    EXPECT_EQ(messages.valid(),
        c.emailMessage.isEmpty() && c.passwordMessage.isEmpty() && c.repeatMessage.isEmpty());
}

using M = SignupFormModel;

// The fields are judged independently, so several messages can appear at once. An empty password
// with an empty repeat gets no repeat message, because the two match; with "x" as the repeat, both
// messages appear. Missing kinds of character and a short password share the same weakPassword
// text.
INSTANTIATE_TEST_SUITE_P(SignupFormModel, SignupValidation,
    testing::Values(SignupCase { "valid", "ann@example.com", "Secret12", "Secret12", {}, {}, {} },
        SignupCase { "empty_email", "", "Secret12", "Secret12", M::emptyEmail, {}, {} },
        SignupCase { "bad_email", "ann@", "Secret12", "Secret12", M::badEmail, {}, {} },
        SignupCase { "empty_password", "ann@example.com", "", "", {}, M::emptyPassword, {} },
        SignupCase {
            "seven_characters", "ann@example.com", "Secre12", "Secre12", {}, M::weakPassword, {} },
        SignupCase {
            "no_digit", "ann@example.com", "Secretss", "Secretss", {}, M::weakPassword, {} },
        SignupCase {
            "no_capital", "ann@example.com", "secret12", "secret12", {}, M::weakPassword, {} },
        SignupCase {
            "no_small", "ann@example.com", "SECRET12", "SECRET12", {}, M::weakPassword, {} },
        SignupCase { "repeat_empty", "ann@example.com", "Secret12", "", {}, {}, M::repeatMismatch },
        SignupCase { "repeat_different", "ann@example.com", "Secret12", "Secret13", {}, {},
            M::repeatMismatch },
        SignupCase { "all_empty_but_repeat", "", "", "x", M::emptyEmail, M::emptyPassword,
            M::repeatMismatch }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PinCodeModel, CountsDownFromSixtyAndStaysAtZero)
{
    PinCodeModel model;
    EXPECT_EQ(model.countdown(), 60);
    EXPECT_EQ(model.resendLabel(), u"Resend(60)"_s);
    EXPECT_FALSE(model.canResend());
    // 59 ticks take the count from 60 to 1, where resending is still blocked. The next tick
    // reaches 0, which frees the button and drops the number from its label.
    for (int i = 0; i < 59; ++i)
        model.tick();
    EXPECT_EQ(model.resendLabel(), u"Resend(1)"_s);
    EXPECT_FALSE(model.canResend());
    model.tick();
    EXPECT_EQ(model.resendLabel(), u"Resend"_s);
    EXPECT_TRUE(model.canResend());
    // A tick at 0 must not go below it, as the timer may fire once more.
    model.tick();
    EXPECT_EQ(model.countdown(), 0);
    model.restartCountdown();
    EXPECT_EQ(model.resendLabel(), u"Resend(60)"_s);
}

TEST(PinCodeModel, SubmitFollowsSixDigits)
{
    PinCodeModel model;
    EXPECT_FALSE(model.submitEnabled());
    model.setCode(u"12345"_s);
    EXPECT_FALSE(model.submitEnabled());
    model.setCode(u"123456"_s);
    EXPECT_TRUE(model.submitEnabled());
    EXPECT_EQ(model.code(), u"123456"_s);
    // Going back to five digits disables the button again, so the state follows the current code
    // and does not stick.
    model.setCode(u"12346"_s);
    EXPECT_FALSE(model.submitEnabled());
}

TEST(SettingsModel, EntriesSignedOutAndIn)
{
    // The list needs its own parentheses, since the preprocessor would take the commas inside the
    // braces for macro arguments.
    EXPECT_EQ(SettingsModel::entries(false, u"0.1.0"_s),
        (QStringList { u"Live Demos"_s, u"Appearance"_s, u"Tutorials"_s, u"Release notes"_s,
            u"Discord"_s, u"Version: 0.1.0"_s }));
    // The two account entries come between the fixed entries and the version, which stays last.
    EXPECT_EQ(SettingsModel::entries(true, u"0.1.0"_s),
        (QStringList { u"Live Demos"_s, u"Appearance"_s, u"Tutorials"_s, u"Release notes"_s,
            u"Discord"_s, u"Delete account"_s, u"Log out"_s, u"Version: 0.1.0"_s }));
}

struct ThemeCase {
    const char *stored;
    int index;
};

class ThemeSegments : public testing::TestWithParam<ThemeCase> {};

TEST_P(ThemeSegments, SelectTheModeInForce)
{
    EXPECT_EQ(SettingsModel(QString::fromUtf8(GetParam().stored)).themeIndex(), GetParam().index);
}

// Only the exact lower-case texts select their own segment. Others, including "Light" and empty
// text, fall back to index 1, the one for dark.
INSTANTIATE_TEST_SUITE_P(SettingsModel, ThemeSegments,
    testing::Values(ThemeCase { "light", 0 }, ThemeCase { "dark", 1 }, ThemeCase { "system", 2 },
        ThemeCase { "Light", 1 }, ThemeCase { "", 1 }, ThemeCase { "auto", 1 }),
    [](const auto &info) {
        // The test suffix is taken from the stored text itself, and GoogleTest does not accept an
        // empty suffix.
        const std::string stored = info.param.stored;
        return stored.empty() ? std::string("empty") : stored;
    });

TEST(SettingsModel, ChoosingASegmentGivesItsText)
{
    SettingsModel model(u"dark"_s);
    EXPECT_EQ(model.chooseTheme(0), u"light"_s);
    EXPECT_EQ(model.themeMode(), u"light"_s);
    EXPECT_EQ(model.chooseTheme(2), u"system"_s);
    // Index 3 is past the last segment: the call returns empty text and the mode stays at "system"
    // from the call before.
    EXPECT_EQ(model.chooseTheme(3), QString());
    EXPECT_EQ(model.themeMode(), u"system"_s);
}

} // namespace
} // namespace plenwick
