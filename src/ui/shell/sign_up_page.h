#pragma once

#include "ui/models/sign_up_form_model.h"
#include "ui/shell/adaptive_page.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;

namespace plenwick {

class OutlinedTextField;
class ServicePack;

// The sign-up form: "Email", "Password", "Repeat password", the last failure's text and
// "Sign up". Pressing it checks the fields (nothing is sent while one fails), registers the
// identity under the loader and shows the code dialog for the flow the service started;
// once that dialog has closed, the sign-up page closes. A failed registration shows its text
// under the fields and the form waits for another try.
class SignupForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString errorText READ errorText)
public:
    SignupForm(ServicePack &servicePack, bool wide, QWidget *parent = nullptr);

    QString errorText() const { return m_model.errorText(); }
    QCoro::Task<void> signUp();

private:
    void showMessages(const SignupMessages &messages);
    void syncError();

    ServicePack &m_servicePack;
    bool m_wide;
    SignupFormModel m_model;
    OutlinedTextField *m_email = nullptr;
    OutlinedTextField *m_password = nullptr;
    OutlinedTextField *m_repeat = nullptr;
    QLabel *m_error = nullptr;
};

// The sign-up page: the form with a margin of 15, in a 400 by 300 dialog that scrolls when
// wide, else a page titled "Sign up".
class SignupPage : public AdaptivePage {
    Q_OBJECT
public:
    SignupPage(ServicePack &servicePack, bool wide, QWidget *parent = nullptr);

    SignupForm *form() const { return m_form; }

private:
    SignupForm *m_form;
};

} // namespace plenwick
