#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

class QNetworkReply;

namespace plenwick {

// The most bytes one reply's body may hold, by the peer that sends it.
namespace replyCaps {

constexpr qint64 mebibyte = 1024 * 1024;
// The REST and identity services; their largest answers (pipeline listings) are far smaller.
constexpr qint64 service = 32 * mebibyte;
// An analytics endpoint; its answer is never read beyond its status.
constexpr qint64 analytics = 1 * mebibyte;
// One picture of the image host.
constexpr qint64 picture = 20 * mebibyte;

} // namespace replyCaps

// The body of a network reply, read as it arrives and held within a cap: as soon as the
// announced Content-Length or the bytes received pass the cap, the reply is aborted (it then
// finishes as cancelled) and what was read is dropped, so no more than the cap and one read
// buffer of the network layer is ever held. Made right after the request is sent, before the
// event loop runs again. It may go away before the reply does.
class CappedReply {
public:
    // When the network layer's read buffer is bounded. A bound set while a request is on its
    // way can keep Qt from handing that connection to the next request in time, so that it
    // opens another one; a client that reuses its connection row after row bounds only the
    // bodies that announce no length (chunked, closed by the peer, or decoded by Qt), as their
    // headers arrive. A body that announces its length is held to the cap by that length.
    enum class ReadBuffer { fromTheStart, whenNoLength };

    CappedReply(QNetworkReply &reply, qint64 cap, ReadBuffer readBuffer = ReadBuffer::fromTheStart);

    qint64 cap() const;
    // True once the reply was stopped for passing the cap.
    bool exceeded() const;
    // The whole body once the reply has finished: what was read and what it still holds.
    // Empty when the cap was passed.
    QByteArray takeBody();

    // The cap as the texts that refuse a reply name it: "32 MiB", "512 KiB".
    static QString sizeText(qint64 bytes);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace plenwick
