#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace plenwick {

// A loopback stand-in of the identity service on 127.0.0.1 and a free port, served from its
// own threads: identities with a password and a verified flag, login, registration and
// verification flows with their ids, session tokens, and an outbox of the codes it "mails".
// Every request is recorded with its query, headers and body. A scripted reply for a
// method and path wins over the flows, so tests can refuse any step with any body. It stops
// when destroyed, on stop(), or on its own after its lifetime.
//
//   GET  /self-service/{login,registration,verification}/api   {"id": flow id, ...}
//   POST /self-service/login?flow=         password check; 200 {"session_token", "session"}
//   POST /self-service/registration?flow=  new identity, a verification flow and its code
//   POST /self-service/verification?flow=  "email": mails a code ("sent_email");
//                                          "code": "passed_challenge" or "sent_email" with
//                                          the refusal in "ui"."messages"
// Refusals are 400 with a list of messages ({"id", "text", "type"}).
class FakeIdentityService {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
    };

    struct Request {
        QString method;
        QString path;
        // Query items as sent ("flow").
        QMap<QString, QString> query;
        // Header names in lower case.
        QMap<QString, QString> headers;
        QByteArray body;

        QString header(const QString &name) const;
        // The body read as JSON; a discarded value when it does not parse.
        nlohmann::ordered_json json() const;
    };

    struct Mail {
        QString email;
        QString code;
        QString flowId;
    };

    static inline const QString wrongCredentials = QStringLiteral(
        "The provided credentials are invalid, check for spelling mistakes in your password "
        "or username, email address, or phone number.");
    static inline const QString knownAddress = QStringLiteral(
        "An account with the same identifier (email, phone, username, ...) exists already.");
    static inline const QString invalidCode = QStringLiteral(
        "The verification code is invalid or has already been used. Please try again.");

    explicit FakeIdentityService(std::chrono::seconds lifetime = std::chrono::seconds(120));
    ~FakeIdentityService();
    FakeIdentityService(const FakeIdentityService &) = delete;
    FakeIdentityService &operator=(const FakeIdentityService &) = delete;

    // "http://127.0.0.1:<port>", the base address for an IdentityClient.
    QString baseAddress() const;
    // Stops serving; later requests fail with "connection refused".
    void stop();

    // Scripted replies per method and path (without the query): queued ones once each, in
    // order, then the standing one for every further request.
    void queueReply(const QString &method, const QString &path, Reply reply);
    void setReply(const QString &method, const QString &path, Reply reply);
    // A 400 whose body is the list of messages {"id", "text", "type": "error"}.
    static Reply refusal(const QStringList &texts, int status = 400);

    void addIdentity(const QString &email, const QString &password, bool verified);
    std::optional<bool> verified(const QString &email) const;
    bool hasIdentity(const QString &email) const;
    // The token the next session gets; by default "session-<n>".
    void setNextSessionToken(const QString &token);
    // The tokens handed out, oldest first.
    QStringList sessionTokens() const;

    // Every code mailed, oldest first.
    std::vector<Mail> outbox() const;
    // The last code mailed to email, "" when none.
    QString lastCode(const QString &email) const;

    std::vector<Request> requests() const;
    std::vector<Request> requests(const QString &method, const QString &path) const;
    void clearRequests();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace plenwick
