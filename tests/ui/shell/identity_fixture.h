#pragma once

#include "support/fake_identity_service.h"
#include "support/fake_service.h"
#include "support/output_recorder.h"
#include "ui/shell/shell_fixture.h"

#include <QStringList>
#include <memory>

namespace plenwick {

class AuthGate;
class PinCodeDialog;

namespace test {

// Every message of Qt's logging and of the debug output while it lives, so a test can show
// that no secret reached one.
class MessageRecorder : public OutputRecorder {
public:
    // The messages that contain any of the secrets (empty ones are skipped).
    QStringList leaking(const QStringList &secrets) const;
};

// The product's REST service and the identity service on loopback, and the services of a
// signed-out start over them.
struct IdentityWorld {
    FakeService service;
    FakeIdentityService identity;
    Shell shell;

    IdentityWorld();

    ServicePack &pack() { return *shell.servicePack; }
    // The store becomes the server's, still signed out, so every listing is refused with 401
    // until a token of a known account is set.
    void requireSignIn();
    // The tokens of POST "/v1/accounts", in order.
    QStringList accountTokens() const;
};

// Opens the sign-in page over the root's top route, settled.
AuthGate *openAuthGate(Plenwick &root, ServicePack &pack, bool wide);
// The code dialog on top of the navigator, if any.
PinCodeDialog *topPinDialog(Plenwick &root);
// A key press and release with its text, sent to target as the keyboard would.
void keyClick(QWidget *target, Qt::Key key, const QString &text = {});
// Types the digits into the code dialog's cells, one key press each, as the keyboard would.
void typeCode(PinCodeDialog *dialog, const QString &digits);
// The texts of the error dialogs open now.
QStringList openErrors(QWidget *root);

} // namespace test
} // namespace plenwick
