#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace plenwick {

// A small HTTP/1.1 server on 127.0.0.1 and a free port that runs on the test's own event
// loop, for clients that must be watched at the level of connections: it counts the TCP
// connections it accepts, keeps connections alive between requests, keeps every header as
// received (repeats included), and can hold back a reply, drip its body byte by byte or cut
// the connection after the headers. Paths without a handler answer 404 "not found".
class LoopbackHttpServer {
public:
    using Header = std::pair<QByteArray, QByteArray>;

    struct Request {
        QByteArray method;
        QByteArray target; // path and query as sent
        QByteArray path; // without the query
        std::vector<Header> headers;
        QByteArray body;
        int connection = 0; // 1 for the first connection accepted, and so on
        std::chrono::steady_clock::time_point receivedAt;

        // The last value of the header, "" when absent; the name in any case.
        QByteArray header(const QByteArray &name) const;
        // How often the header was sent; the name in any case.
        int headerCount(const QByteArray &name) const;
    };

    struct Reply {
        int status = 200;
        std::vector<Header> headers; // "Content-Length" is added
        QByteArray body;
        // Nothing is sent before this has passed.
        std::chrono::milliseconds delay { 0 };
        // When set, the body goes out one byte per interval.
        std::chrono::milliseconds dripInterval { 0 };
        // Sends the status line and headers, then closes the connection before the body.
        bool drop = false;
        // Sends no "Content-Length": the body ends when the server closes the connection.
        bool withoutLength = false;
    };

    using Handler = std::function<Reply(const Request &)>;

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    // "http://127.0.0.1:<port>".
    QString baseAddress() const;
    // The base address followed by the path ("/echo").
    QString address(const QString &path) const;

    void setReply(const QByteArray &path, Reply reply);
    void setHandler(const QByteArray &path, Handler handler);

    const std::vector<Request> &requests() const { return m_requests; }
    int connectionCount() const { return m_connectionCount; }

private:
    struct Connection;

    void accept();
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Request &request);
    void writeReply(QTcpSocket *socket, const Reply &reply);
    void drip(QTcpSocket *socket, QByteArray rest, std::chrono::milliseconds interval,
        bool closeAfter = false);
    void finishReply(QTcpSocket *socket);

    std::unique_ptr<QTcpServer> m_server;
    std::map<QByteArray, Handler> m_handlers;
    std::map<QTcpSocket *, std::unique_ptr<Connection>> m_connections;
    std::vector<Request> m_requests;
    int m_connectionCount = 0;
};

} // namespace plenwick
