#pragma once

#include <QString>

namespace plenwick {

// The password rule of the sign-up form, "^(?=.*?[A-Z])(?=.*?[a-z])(?=.*?[0-9]).{8,}$" with
// ECMAScript meaning and no flags: a capital A-Z, a small letter a-z, a digit 0-9 and at
// least 8 characters, none of them a line end.
bool pwdValidator(const QString &password);

// The messages under the sign-up form's fields; an empty text means the field passes.
struct SignupMessages {
    QString email;
    QString password;
    QString repeat;

    bool valid() const { return email.isEmpty() && password.isEmpty() && repeat.isEmpty(); }
};

// What the sign-up form edits and checks. Validation runs only when "Sign up" is pressed;
// the error text is the last failed sign-up's, shown under the fields.
class SignupFormModel {
public:
    static inline const QString emptyEmail = QStringLiteral("Please enter email address");
    static inline const QString badEmail = QStringLiteral("Please enter a valid email address");
    static inline const QString emptyPassword = QStringLiteral("Please enter password");
    static inline const QString weakPassword = QStringLiteral(
        "Password should include at least one upper case, one lower case and one digit, "
        "and at least 8 characters in length");
    static inline const QString repeatMismatch = QStringLiteral("Password not match");

    const QString &email() const { return m_email; }
    const QString &password() const { return m_password; }
    const QString &repeat() const { return m_repeat; }
    const QString &errorText() const { return m_errorText; }

    void setEmail(QString email) { m_email = std::move(email); }
    void setPassword(QString password) { m_password = std::move(password); }
    void setRepeat(QString repeat) { m_repeat = std::move(repeat); }
    void setErrorText(QString text) { m_errorText = std::move(text); }

    SignupMessages validate() const;

private:
    QString m_email;
    QString m_password;
    QString m_repeat;
    QString m_errorText;
};

} // namespace plenwick
