#pragma once

#include "pipeline/services/retrying_client.h"

#include <QString>
#include <QUrl>
#include <memory>

class QNetworkAccessManager;

namespace plenwick {

// The client of the identity service that signs users up and in: its base address, an HTTP
// client of its own (cookies stay apart from the REST service's; replies capped at 32 MiB as
// that service's are) and the headers every self-service request carries. The sign-in and
// sign-up pages send their flows through it.
class IdentityClient {
public:
    explicit IdentityClient(QString baseAddress);
    ~IdentityClient();
    IdentityClient(const IdentityClient &) = delete;
    IdentityClient &operator=(const IdentityClient &) = delete;

    QString baseAddress() const { return m_baseAddress; }
    // baseAddress + path, e.g. "/self-service/login/api".
    QUrl url(const QString &path) const;
    // "Accept" = "application/json": the service answers its native flows in JSON.
    HttpHeaders headers() const;

    RetryingClient &client() { return *m_client; }
    QNetworkAccessManager &network() { return *m_network; }

private:
    QString m_baseAddress;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<RetryingClient> m_client;
};

} // namespace plenwick
