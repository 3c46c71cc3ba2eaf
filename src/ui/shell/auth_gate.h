#pragma once

#include "ui/shell/adaptive_page.h"

#include <QCoro/QCoroTask>

namespace plenwick {

class OutlinedTextField;
class ServicePack;

// The sign-in page: "Username", "Password", "Log in", "Forget password?" (no action yet) and
// "Sign up". A dialog 450 across when wide, a page titled "Log in" otherwise. "Log in" runs
// the login flow under the loader; an unverified address gets a code first (the dialog may
// be dismissed, the sign-in goes on). Success hands the token to the bundle, registers the
// account, reloads the home list and closes the page; a failure shows its text and leaves
// the page open as typed. The page also closes once the sign-up page it opened has closed.
class AuthGate : public AdaptivePage {
    Q_OBJECT
public:
    AuthGate(ServicePack &servicePack, bool wide, QWidget *parent = nullptr);

    QCoro::Task<void> logIn();
    QCoro::Task<void> openSignUp();

private:
    ServicePack &m_servicePack;
    OutlinedTextField *m_userName = nullptr;
    OutlinedTextField *m_password = nullptr;
};

} // namespace plenwick
