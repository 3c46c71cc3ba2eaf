#pragma once

// The start-up every loopback stand-in shares: a server on 127.0.0.1 at a port the system
// picks, serving until it is stopped, and stopped after a lifetime at the latest, so a test
// that hangs cannot keep its suite (and the port) alive.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
}
class QTcpServer;

namespace plenwick::test {

// Serves `server` (its handlers set) from a thread of its own. Throws when it cannot bind
// or listen; `who` names the stand-in in that message.
class LoopbackListener {
public:
    LoopbackListener(httplib::Server &server, std::chrono::seconds lifetime, const char *who);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener &) = delete;
    LoopbackListener &operator=(const LoopbackListener &) = delete;

    int port() const { return m_port; }
    // Stops serving and waits for the threads; safe to call more than once.
    void stop();
    // Waits out a scripted delay; false when the server stopped meanwhile.
    bool waitFor(std::chrono::milliseconds delay);

private:
    void stopServer();

    httplib::Server &m_server;
    int m_port = 0;
    std::thread m_listener;
    std::thread m_watchdog;
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stopping = false;
    bool m_serverStopped = false;
};

// Listens on 127.0.0.1 at a port the system picks; throws when it cannot.
void listenOnLoopback(QTcpServer &server, const char *who);

} // namespace plenwick::test
