#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <memory>

namespace plenwick::test {

// `bytes` repeated `times` times, compressed in the gzip format; made block by block, so that
// a small result may stand for far more bytes than the test ever holds.
QByteArray gzipped(const QByteArray &bytes, qint64 times = 1);

// A loopback server on 127.0.0.1 that serves from a thread of its own, so that a test may wait
// blocking on another program meanwhile. Every path answers any method with 200 and the same
// body, sent as it is under the Content-Encoding given (none when empty) and announced by
// Content-Length. It keeps the Accept-Encoding of the last request.
class EncodedReplyServer {
public:
    EncodedReplyServer(QByteArray body, QByteArray contentEncoding,
        std::chrono::seconds lifetime = std::chrono::seconds(60));
    ~EncodedReplyServer();
    EncodedReplyServer(const EncodedReplyServer &) = delete;
    EncodedReplyServer &operator=(const EncodedReplyServer &) = delete;

    // The base address followed by the path ("/hook").
    QString address(const QString &path) const;
    int requestCount() const;
    // "" before the first request or when it sent none.
    QByteArray lastAcceptEncoding() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace plenwick::test
