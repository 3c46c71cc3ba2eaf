/*
 * Gathers a new account's email and password, registers it and leads on to the code dialog. The
 * fields write each edit into `m_model`, and `signUp` reads its input from that model, not from
 * the widgets. Results travel back two ways: `showMessages` puts the check's messages on the
 * fields, and `syncError` copies the model's failure text to the label below them. `signUp` is a
 * coroutine that can outlive the form, so after each wait it tests a guarded pointer before it
 * touches a member. The page only wraps the form in a margin and hands it to its adaptive base.
 */
#include "ui/shell/sign_up_page.h"

#include "pipeline/services/identity_error.h"
#include "pipeline/services/identity_flows.h"
#include "pipeline/services/service_pack.h"
#include "ui/kit/buttons.h"
#include "ui/kit/loader_dialog.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/kit/push_widget.h"
#include "ui/kit/theme.h"
#include "ui/shell/password_field.h"
#include "ui/shell/pin_code_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int formMargin = 15;

} // namespace

SignupForm::SignupForm(ServicePack &servicePack, bool wide, QWidget *parent) :
    QWidget(parent), m_servicePack(servicePack), m_wide(wide)
{
    setObjectName(u"signup_form"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_email = new OutlinedTextField({ .label = u"Email"_s }, this);
    m_email->setObjectName(u"email_input"_s);
    m_email->lineEdit()->setAccessibleName(u"Email"_s);
    m_password = makePasswordField(u"Password"_s, u"signup_password_input"_s, this);
    m_repeat = makePasswordField(u"Repeat password"_s, u"repeat_password_input"_s, this);
    m_error = new QLabel(this);
    m_error->setObjectName(u"signup_error"_s);
    m_error->setWordWrap(true);
    // Failure text can come from the service, so a "<" in it must show as a character and not
    // start markup.
    m_error->setTextFormat(Qt::PlainText);
    auto *signUpButton = makeButton(u"Sign up"_s, ButtonVariant::filled, this);
    signUpButton->setObjectName(u"signup_submit"_s);
    column->addWidget(m_email);
    column->addWidget(m_password);
    column->addWidget(m_repeat);
    column->addWidget(m_error);
    column->addWidget(signUpButton);
    column->addStretch(1);

    connect(m_email, &OutlinedTextField::textChanged, this,
        [this](const QString &text) { m_model.setEmail(text); });
    connect(m_password, &OutlinedTextField::textChanged, this,
        [this](const QString &text) { m_model.setPassword(text); });
    connect(m_repeat, &OutlinedTextField::textChanged, this,
        [this](const QString &text) { m_model.setRepeat(text); });
    connect(signUpButton, &QPushButton::clicked, this,
        [this] { startDetached(signUp(), showFailureOn(this)); });
    // Enter in any of the three fields runs the same coroutine as the button, with the same
    // failure handler.
    for (OutlinedTextField *field : { m_email, m_password, m_repeat })
        connect(field->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { startDetached(signUp(), showFailureOn(this)); });
    setTabOrder(m_email->lineEdit(), m_password->lineEdit());
    setTabOrder(m_password->lineEdit(), m_repeat->lineEdit());
    setTabOrder(m_repeat->lineEdit(), signUpButton);
    // The model starts out without a failure here, so this first call settles the label's
    // visibility before the form is shown.
    syncError();
}

// Sets the three texts on every call, so a message from an earlier attempt is replaced by the
// outcome of the latest check.
void SignupForm::showMessages(const SignupMessages &messages)
{
    m_email->setErrorText(messages.email);
    m_password->setErrorText(messages.password);
    m_repeat->setErrorText(messages.repeat);
}

// Call this after every change of the model's error text, as nothing links the two. An empty text
// hides the label, which then takes no room in the column. The colour is read from the current
// scheme on each call.
void SignupForm::syncError()
{
    m_error->setText(m_model.errorText());
    m_error->setVisible(!m_model.errorText().isEmpty());
    m_error->setStyleSheet(
        u"color: %1;"_s.arg(QColor::fromRgba(currentColorScheme().error).name()));
}

QCoro::Task<void> SignupForm::signUp()
{
    const SignupMessages messages = m_model.validate();
    showMessages(messages);
    if (!messages.valid())
        co_return;
    QPointer<QWidget> self(this);
    ServicePack *pack = &m_servicePack;
    // Copies are taken before the first wait: the fields stay bound to the model, so a later edit
    // could otherwise give the code dialog another email than the one registered.
    const QString email = m_model.email();
    const QString password = m_model.password();
    m_model.setErrorText({});
    syncError();

    IdentityFlows flows(pack->authClient());
    std::optional<Registration> registration;
    QString failure;
    {
        // The block ends the loader's life on success and failure alike, before an error is shown
        // or the code dialog opens.
        LoaderGuard loader(this);
        try {
            const QString flowId = co_await flows.createRegistrationFlow();
            registration = co_await flows.updateRegistrationFlow(flowId, email, password);
        } catch (const IdentityError &error) {
            // Other exception types are not caught here; they leave the coroutine and reach the
            // handler given to `startDetached`.
            failure = error.signUpText();
        }
    }
    // The form may have been destroyed during the requests, and the lines below use its members.
    if (!self)
        co_return;
    if (!registration) {
        m_model.setErrorText(failure);
        syncError();
        co_return;
    }
    co_await showPinDialog(self, registration->verificationFlowId, *pack, pack->authClient(),
        registration->sessionToken, email);
    if (self)
        closeRoute(self);
}

SignupPage::SignupPage(ServicePack &servicePack, bool wide, QWidget *parent) :
    AdaptivePage({ .wide = wide,
                     .title = u"Sign up"_s,
                     .dialogWidth = 400,
                     .dialogMaxHeight = 300,
                     .fitContent = false },
        parent)
{
    setObjectName(u"signup_page"_s);
    auto *margin = new QWidget;
    auto *column = new QVBoxLayout(margin);
    column->setContentsMargins(formMargin, formMargin, formMargin, formMargin);
    m_form = new SignupForm(servicePack, wide, margin);
    column->addWidget(m_form);
    setBody(margin);
}

} // namespace plenwick
