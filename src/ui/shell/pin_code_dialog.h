#pragma once

#include "ui/models/pin_code_model.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace plenwick {

class IdentityClient;
class PinCodeField;
class ServicePack;

// A code dialog action: none when it went through, else the text to show in the dialog.
using PinCodeAction = std::function<QCoro::Task<std::optional<QString>>(QString code)>;

// The verification-code dialog: "Verification code", six digit cells, the hint, "Resend"
// and "Submit". "Resend" waits 60 seconds (its label counts them down) and starts the wait
// again when pressed; "Submit" needs six digits. A failed submission or resend shows its
// text in the dialog, which stays open. The one-second timer runs while the dialog is shown.
class PinCodeDialog : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int countdown READ countdown)
    Q_PROPERTY(QString errorText READ errorText)
public:
    // resend receives no code (its argument is empty).
    PinCodeDialog(PinCodeAction submit, PinCodeAction resend, QWidget *parent = nullptr);

    int countdown() const { return m_model.countdown(); }
    QString errorText() const { return m_model.errorText(); }
    QTimer *timer() { return &m_timer; }
    // One second has passed (the timer's timeout; tests call it directly).
    void tick();

    QCoro::Task<void> submit();
    QCoro::Task<void> resend();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void sync();

    PinCodeModel m_model;
    PinCodeAction m_submit;
    PinCodeAction m_resend;
    QTimer m_timer;
    PinCodeField *m_field = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_resendButton = nullptr;
    QPushButton *m_submitButton = nullptr;
};

// Shows the code dialog for a verification flow as a dismissible dialog and completes when
// it has closed, either way. Resend mails a new code; Submit checks the code under the
// loader and, once it passed, signs in with the session token and closes the dialog. Gives
// whether a code went through, so the caller does not sign in a second time.
QCoro::Task<bool> showPinDialog(QPointer<QWidget> context, QString verificationFlowId,
    ServicePack &servicePack, IdentityClient *identityClient, QString sessionToken, QString email);

} // namespace plenwick
