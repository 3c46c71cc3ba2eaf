/*
 * Checks the sign-up form's fields independently, so one press can put a message under several of
 * them.
 */
#include "ui/models/sign_up_form_model.h"

#include "platform/email_address.h"
#include "platform/regex/regex.h"

namespace plenwick {

bool pwdValidator(const QString &password)
{
    static const auto rule
        = Regex::cached(QStringLiteral("^(?=.*?[A-Z])(?=.*?[a-z])(?=.*?[0-9]).{8,}$"));
    return rule->matches(password);
}

SignupMessages SignupFormModel::validate() const
{
    SignupMessages messages;
    if (m_email.isEmpty())
        messages.email = emptyEmail;
    else if (!isValidEmailAddress(m_email))
        messages.email = badEmail;
    if (m_password.isEmpty())
        messages.password = emptyPassword;
    else if (!pwdValidator(m_password))
        messages.password = weakPassword;
    // Compared whatever the password check said: two empty fields match and give only the
    // empty-password message, while a weak password may also show a mismatch.
    if (m_repeat != m_password)
        messages.repeat = repeatMismatch;
    return messages;
}

} // namespace plenwick
