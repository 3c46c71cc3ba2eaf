#pragma once

#include <QString>
#include <QtGlobal>
#include <chrono>
#include <memory>

namespace plenwick::test {

// A loopback server on 127.0.0.1 whose replies are made as they are sent, so a test can offer
// a client far more bytes than the test itself holds. Every path answers any method with 200
// and the same filler body ('x' bytes) of the size set, announced by Content-Length or sent
// chunked without one; it counts the bytes the connections took.
class FillerServer {
public:
    FillerServer(
        qint64 size, bool chunked, std::chrono::seconds lifetime = std::chrono::seconds(60));
    ~FillerServer();
    FillerServer(const FillerServer &) = delete;
    FillerServer &operator=(const FillerServer &) = delete;

    // "http://127.0.0.1:<port>".
    QString baseAddress() const;
    // The base address followed by the path ("/big").
    QString address(const QString &path) const;
    // Waits this long before each block after a request's first, so that a body streams at a
    // steady pace rather than as fast as the client takes it. Set before the first request.
    void setPause(std::chrono::milliseconds pause);
    // Filler bytes handed to the connections so far, over all requests.
    qint64 bytesSent() const;
    int requestCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace plenwick::test
