#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace plenwick {

class IdentityClient;

// What a sign-in hands back. The token is a secret: it goes to the service bundle and to the
// account registration, nowhere else.
struct LoginSession {
    QString sessionToken;
    // "verified" of the identity's first verifiable address; none when it has no address.
    std::optional<bool> firstAddressVerified;

    bool needsVerification() const { return firstAddressVerified == false; }
};

// What a registration hands back: the token to sign in with once the address is verified,
// and the verification flow the service started (it has mailed the code already).
struct Registration {
    QString sessionToken;
    QString verificationFlowId;
};

// The identity service's native self-service flows, as the sign-in, sign-up and code pages
// send them. A flow is created with GET "<path>/api" (its "id" is the flow id) and updated
// with POST "<path>?flow=<id>" and a JSON body; every request asks for JSON replies and the
// client's cookie jar carries the flow's cookies. Bodies, key for key:
//   login          csrf_token "", identifier, method "password", password, password_identifier
//   registration   csrf_token "", method "password", password, traits {email}
//   verification   csrf_token "", email, method "code"
//   resend         email, method "code"
//   submit         code, method "code"
// Every failure throws IdentityError: no connection, a status outside 200-299 (the text
// from the reply's body), or a reply without what the flow needs (the fallback text).
class IdentityFlows {
public:
    explicit IdentityFlows(IdentityClient *client);

    QCoro::Task<QString> createLoginFlow();
    QCoro::Task<LoginSession> updateLoginFlow(QString flowId, QString identifier, QString password);
    QCoro::Task<QString> createRegistrationFlow();
    // The last "continue_with" item whose "action" is "show_verification_ui" gives the flow.
    QCoro::Task<Registration> updateRegistrationFlow(
        QString flowId, QString email, QString password);
    QCoro::Task<QString> createVerificationFlow();
    // Starts the verification of email; the service mails a 6-digit code.
    QCoro::Task<void> startVerification(QString flowId, QString email);
    // Mails a new code.
    QCoro::Task<void> resendCode(QString flowId, QString email);
    // Accepted only on a 2xx reply whose "state" is "passed_challenge": the service answers
    // a wrong or used code with 200, "sent_email" and its message in "ui"."messages".
    QCoro::Task<void> submitCode(QString flowId, QString code);

private:
    QCoro::Task<nlohmann::ordered_json> send(QByteArray method, QString path, QString flowId,
        std::optional<nlohmann::ordered_json> body);
    QCoro::Task<QString> createFlow(QString path);

    IdentityClient *m_client;
};

} // namespace plenwick
