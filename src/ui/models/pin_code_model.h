#pragma once

#include <QString>

namespace plenwick {

// The verification-code dialog's state: the code as typed, whether "Submit" may be pressed,
// the seconds until "Resend" is offered again, and the last failed request's text. The
// dialog's one-second timer calls tick(); the model itself never waits.
class PinCodeModel {
public:
    static constexpr int codeLength = 6;
    static constexpr int resendSeconds = 60;

    const QString &code() const { return m_code; }
    bool submitEnabled() const { return m_submitEnabled; }
    int countdown() const { return m_countdown; }
    bool canResend() const { return m_countdown == 0; }
    // "Resend" once the countdown is over, else "Resend(<seconds>)".
    QString resendLabel() const;
    const QString &errorText() const { return m_errorText; }

    // Every change of the code field; six characters enable "Submit", any other length
    // disables it again.
    void setCode(QString code);
    // One second has passed: the countdown goes down by one, and stays at 0.
    void tick();
    // "Resend" was pressed: the countdown starts again.
    void restartCountdown() { m_countdown = resendSeconds; }
    void setErrorText(QString text) { m_errorText = std::move(text); }

private:
    QString m_code;
    bool m_submitEnabled = false;
    int m_countdown = resendSeconds;
    QString m_errorText;
};

} // namespace plenwick
