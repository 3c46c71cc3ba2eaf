#pragma once

#include "pipeline/services/api_reply.h"
#include "pipeline/services/retrying_client.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

class QNetworkAccessManager;

namespace plenwick {

class PageContext;
class ServicePack;

// The one client of the product's REST service. Every request carries the session token and
// the JSON content type; a 503 is repeated inside the retrying client; a 401 opens the
// sign-in page of the asking page and then sends the request once more with the headers
// built anew; error statuses show the error dialog (GET from 500, POST and DELETE from
// 400) and the reply is always handed back. Transport failures, and a reply larger than
// 32 MiB, throw TransportError.
class ApiClient {
public:
    static constexpr int unauthorizedStatus = 401;

    explicit ApiClient(QString baseAddress);
    ~ApiClient();
    ApiClient(const ApiClient &) = delete;
    ApiClient &operator=(const ApiClient &) = delete;

    QCoro::Task<ApiReply> get(PageContext &context, QString path);
    QCoro::Task<ApiReply> post(PageContext &context, QString path, QString body);
    // DELETE of baseAddress + path.
    QCoro::Task<ApiReply> deleteResource(PageContext &context, QString path);

    // "Authorization" = "Bearer " + token ("Bearer " alone while signed out) and
    // "Content-Type" = "application/json", read anew for every send.
    HttpHeaders headers() const;

    QString baseAddress() const { return m_baseAddress; }
    // "" while signed out. The token is a secret: it is never logged or shown.
    void setToken(QString token);
    bool hasToken() const { return !m_token.isEmpty(); }
    // The layout flag the sign-in page opens with; the pipeline list sets it as it lays out.
    bool wide() const { return m_wide; }
    void setWide(bool wide);

    // The bundle that holds this client, which the sign-in page opens with; set by the
    // ServicePack constructor, cleared when that bundle goes away.
    ServicePack *servicePack() const { return m_servicePack; }
    void setServicePack(ServicePack *pack) { m_servicePack = pack; }

    // The retrying client (repeats, their waits, the time-out) and the plain client under it.
    RetryingClient &client() { return m_client; }
    QNetworkAccessManager &getClient() { return *m_plain; }

private:
    QCoro::Task<ApiReply> request(
        PageContext &context, QByteArray method, QString path, QByteArray body);
    HttpRequest buildRequest(
        const QByteArray &method, const QUrl &url, const QByteArray &body) const;

    std::unique_ptr<QNetworkAccessManager> m_plain;
    RetryingClient m_client;
    QString m_baseAddress;
    bool m_wide = false;
    ServicePack *m_servicePack = nullptr;
    QString m_token;
};

// For the services over the client: whether the service refused the request (400 or more).
// Its answer has been shown once by the time this completes: by the client's dialog, by the
// sign-in page a 401 opened, or here (a GET answered 4xx, which the client leaves to its
// caller, or an error status on the repeat after a sign-in).
QCoro::Task<bool> showRefusal(PageContext &context, ApiReply reply);

} // namespace plenwick
