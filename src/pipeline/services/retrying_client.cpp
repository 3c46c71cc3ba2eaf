#include "pipeline/services/retrying_client.h"

#include "pipeline/services/transport_error.h"
#include "pipeline/services/web_address.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

// Errors of the network layer (connection refused or reset, host not found, cancelled,
// TLS). A reply that carries a status yet failed this way was cut off after its status
// line, so its body is not the service's answer. Every other error code is Qt's name for
// an HTTP status and leaves the reply an ordinary one.
bool isNetworkLayerError(QNetworkReply::NetworkError error)
{
    return error > QNetworkReply::NoError && error <= QNetworkReply::UnknownNetworkError;
}

} // namespace

std::chrono::milliseconds RetryingClient::repeatDelay(int repeat)
{
    return std::chrono::milliseconds(std::llround(500.0 * std::pow(1.5, repeat)));
}

QCoro::Task<void> RetryingClient::sleep(std::chrono::milliseconds delay)
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(delay);
    co_await &timer;
}

RetryingClient::RetryingClient(QNetworkAccessManager &plain) : m_plain(plain) {}

void RetryingClient::setWait(Wait wait)
{
    m_wait = std::move(wait);
}

void RetryingClient::setTimeout(std::chrono::milliseconds timeout)
{
    m_timeout = timeout;
}

void RetryingClient::setReplyCap(qint64 bytes)
{
    m_replyCap = bytes;
}

QCoro::Task<ApiReply> RetryingClient::send(HttpRequest request)
{
    ApiReply reply = co_await sendOnce(request);
    for (int repeat = 0; repeat < maxRepeats && reply.status == repeatedStatus; ++repeat) {
        co_await m_wait(repeatDelay(repeat));
        reply = co_await sendOnce(request);
    }
    co_return reply;
}

QCoro::Task<ApiReply> RetryingClient::sendOnce(const HttpRequest &request)
{
    QNetworkRequest networkRequest(request.url);
    for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it)
        networkRequest.setRawHeader(it.key(), it.value());
    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        m_plain.sendCustomRequest(networkRequest, request.method, request.body));
    CappedReply body(*reply, m_replyCap);

    const bool finished = co_await qCoro(reply.get()).waitForFinished(m_timeout);
    if (!finished) {
        reply->abort();
        throw TransportError("request timed out");
    }
    if (body.exceeded()) {
        const QString text = u"The reply is larger than %1, so it was not read."_s.arg(
            CappedReply::sizeText(body.cap()));
        throw TransportError(text.toStdString());
    }
    // The status attribute, not the error code, tells an HTTP reply from a transport failure:
    // Qt reports error statuses (404, 500, ...) as errors too.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || isNetworkLayerError(reply->error()))
        throw TransportError(
            withAddressesRedacted(reply->errorString(), request.url).toStdString());
    co_return ApiReply { status.toInt(), QString::fromUtf8(body.takeBody()) };
}

} // namespace plenwick
