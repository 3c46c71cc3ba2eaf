#pragma once

#include "pipeline/services/api_reply.h"
#include "pipeline/services/capped_reply.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QMap>
#include <QUrl>
#include <chrono>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace plenwick {

using HttpHeaders = QMap<QByteArray, QByteArray>;

// One request as the retrying client sends it, and sends it again on a repeat.
struct HttpRequest {
    QByteArray method;
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
};

// Wraps the plain HTTP client: a reply of 503 is repeated up to 3 times, waiting
// 500 ms x 1.5^n before repeat n, and the last reply is returned whatever its status.
// Transport errors are thrown at once as TransportError and never repeated. Every send has
// an overall time-out, so a stalled service cannot hold a page forever, and a cap on the
// reply's size (32 MiB unless set), so a huge reply cannot fill the memory: a reply that
// passes it is stopped there and fails as a TransportError that names the cap.
class RetryingClient {
public:
    // Waits before a repeat; tests replace it to record the waits instead of sleeping.
    using Wait = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    static constexpr int maxRepeats = 3;
    static constexpr int repeatedStatus = 503;
    static constexpr std::chrono::milliseconds defaultTimeout { 60'000 };
    static constexpr qint64 defaultReplyCap = replyCaps::service;

    // The wait before repeat n (0, 1, 2): 500, 750, 1125 ms.
    static std::chrono::milliseconds repeatDelay(int repeat);
    // The default wait: a precise timer, so the waits are never shorter than stated.
    static QCoro::Task<void> sleep(std::chrono::milliseconds delay);

    explicit RetryingClient(QNetworkAccessManager &plain);

    QCoro::Task<ApiReply> send(HttpRequest request);

    void setWait(Wait wait);
    // The overall time-out of one send; a reply not complete by then is a transport error.
    void setTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds timeout() const { return m_timeout; }
    // The most bytes one reply's body may hold.
    void setReplyCap(qint64 bytes);
    qint64 replyCap() const { return m_replyCap; }

private:
    QCoro::Task<ApiReply> sendOnce(const HttpRequest &request);

    QNetworkAccessManager &m_plain;
    Wait m_wait = &RetryingClient::sleep;
    std::chrono::milliseconds m_timeout = defaultTimeout;
    qint64 m_replyCap = defaultReplyCap;
};

} // namespace plenwick
