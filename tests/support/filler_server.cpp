/*
 * Serves a body of a chosen size made of one repeated character, with a known length or chunked,
 * so downloads can be tested without real data. The constructor fixes size and mode before the
 * listener starts; each request then goes through Impl::serve, whose provider callbacks call
 * Impl::write block by block. Atomic counters let the test read progress while the serving threads
 * write.
 */
#include "filler_server.h"

#include "loopback_listener.h"

#include <algorithm>
#include <atomic>
#include <httplib.h>
#include <string>

using namespace Qt::StringLiterals;

namespace plenwick::test {

namespace {

constexpr size_t blockSize = 64 * 1024;

const std::string &block()
{
    static const std::string filler(blockSize, 'x');
    return filler;
}

} // namespace

struct FillerServer::Impl {
    httplib::Server server;
    std::unique_ptr<LoopbackListener> listener;
    std::atomic<qint64> sent { 0 };
    std::atomic<int> requests { 0 };
    size_t size = 0;
    bool chunked = false;
    std::chrono::milliseconds pause { 0 };

    // Writes the next block at `offset`; false once the client has gone or the server stops.
    bool write(size_t offset, size_t limit, httplib::DataSink &sink)
    {
        // The first block goes out at once; the pause falls between blocks.
        if (offset > 0 && pause.count() > 0 && !listener->waitFor(pause))
            return false;
        // A size of 100000 gives 65536 and then 34464 bytes. The offset must not exceed size, or
        // the unsigned difference would wrap.
        const size_t count = std::min({ limit, blockSize, size - offset });
        if (!sink.write(block().data(), count))
            return false;
        // Counted after the sink has accepted the block, so a failed write adds nothing.
        sent += qint64(count);
        return true;
    }

    void serve(const httplib::Request &, httplib::Response &response)
    {
        ++requests;
        const char *type = "application/octet-stream";
        // Both modes answer an empty body here, so write is reached only with at least one byte to
        // send.
        if (size == 0) {
            response.set_content(std::string(), type);
            return;
        }
        if (!chunked) {
            // The provider runs after serve has returned, so it captures the Impl and none of
            // serve's locals.
            response.set_content_provider(
                size, type, [this](size_t offset, size_t length, httplib::DataSink &sink) {
                    return write(offset, length, sink);
                });
            return;
        }
        response.set_chunked_content_provider(type, [this](size_t offset, httplib::DataSink &sink) {
            if (offset >= size) {
                sink.done();
                return true;
            }
            return write(offset, blockSize, sink);
        });
    }
};

FillerServer::FillerServer(qint64 size, bool chunked, std::chrono::seconds lifetime) :
    m_impl(std::make_unique<Impl>())
{
    m_impl->size = size_t(size);
    m_impl->chunked = chunked;
    // One request per connection, so stopping never waits on an idle connection.
    m_impl->server.set_keep_alive_max_count(1);
    m_impl->server.set_read_timeout(5);
    m_impl->server.set_write_timeout(5);
    auto handler = [impl = m_impl.get()](const httplib::Request &in, httplib::Response &out) {
        impl->serve(in, out);
    };
    m_impl->server.Get(".*", handler);
    m_impl->server.Post(".*", handler);
    m_impl->server.Delete(".*", handler);
    m_impl->listener = std::make_unique<LoopbackListener>(m_impl->server, lifetime, "the filler");
}

// Stops the listener while the Impl its callbacks use is still whole.
FillerServer::~FillerServer()
{
    m_impl->listener->stop();
}

QString FillerServer::baseAddress() const
{
    return u"http://127.0.0.1:%1"_s.arg(m_impl->listener->port());
}

// The path must bring its own leading slash, as the base address ends with the port.
QString FillerServer::address(const QString &path) const
{
    return baseAddress() + path;
}

void FillerServer::setPause(std::chrono::milliseconds pause)
{
    m_impl->pause = pause;
}

qint64 FillerServer::bytesSent() const
{
    return m_impl->sent;
}

int FillerServer::requestCount() const
{
    return m_impl->requests;
}

} // namespace plenwick::test
