#include "pipeline/services/api_client.h"

#include "pipeline/contracts/page_context.h"
#include "pipeline/services/transport_error.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <array>

namespace plenwick {

namespace {

// The first status that shows the error dialog, by method. A GET answered 4xx is the
// caller's to treat (the pipeline store reads 404 as "use the defaults").
struct DialogRule {
    const char *method;
    int firstErrorStatus;
};

constexpr std::array dialogRules {
    DialogRule { "GET", 500 },
    DialogRule { "POST", 400 },
    DialogRule { "DELETE", 400 },
};

int firstErrorStatus(const QByteArray &method)
{
    for (const DialogRule &rule : dialogRules) {
        if (method == rule.method)
            return rule.firstErrorStatus;
    }
    return 400;
}

} // namespace

ApiClient::ApiClient(QString baseAddress) :
    m_plain(std::make_unique<QNetworkAccessManager>()), m_client(*m_plain),
    m_baseAddress(std::move(baseAddress))
{
    // A redirect must never carry the session token to another host.
    m_plain->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

ApiClient::~ApiClient() = default;

HttpHeaders ApiClient::headers() const
{
    return {
        { "Authorization", "Bearer " + m_token.toUtf8() },
        { "Content-Type", "application/json" },
    };
}

void ApiClient::setToken(QString token)
{
    m_token = std::move(token);
}

void ApiClient::setWide(bool wide)
{
    m_wide = wide;
}

QCoro::Task<ApiReply> ApiClient::get(PageContext &context, QString path)
{
    return request(context, "GET", std::move(path), {});
}

QCoro::Task<ApiReply> ApiClient::post(PageContext &context, QString path, QString body)
{
    return request(context, "POST", std::move(path), body.toUtf8());
}

QCoro::Task<ApiReply> ApiClient::deleteResource(PageContext &context, QString path)
{
    return request(context, "DELETE", std::move(path), {});
}

HttpRequest ApiClient::buildRequest(
    const QByteArray &method, const QUrl &url, const QByteArray &body) const
{
    return HttpRequest { method, url, headers(), body };
}

QCoro::Task<ApiReply> ApiClient::request(
    PageContext &context, QByteArray method, QString path, QByteArray body)
{
    const QUrl url(m_baseAddress + path);
    if (!url.isValid() || url.isRelative())
        throw TransportError("invalid address");

    ApiReply reply = co_await m_client.send(buildRequest(method, url, body));
    if (reply.status == unauthorizedStatus) {
        if (context.isAlive())
            co_await context.openSignIn();
        // Built anew, so the repeat carries the token that the sign-in has just set. Its
        // reply goes back as it is: a second 401 or an error status shows nothing.
        co_return co_await m_client.send(buildRequest(method, url, body));
    }
    if (reply.status >= firstErrorStatus(method) && context.isAlive()) {
        co_await context.showError(reply.body);
        reply.errorShown = true;
    }
    co_return reply;
}

QCoro::Task<bool> showRefusal(PageContext &context, ApiReply reply)
{
    if (!reply.refused())
        co_return false;
    // A 401 after the repeat follows a sign-in page the user left: that page was the answer.
    if (!reply.errorShown && reply.status != ApiClient::unauthorizedStatus && context.isAlive())
        co_await context.showError(reply.body);
    co_return true;
}

} // namespace plenwick
