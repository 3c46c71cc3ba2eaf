#include "pipeline/services/capped_reply.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// What the network layer may hold for us between two reads: it stops taking bytes from the
// connection while this much waits unread.
constexpr qint64 readBuffer = 256 * 1024;

} // namespace

struct CappedReply::State {
    QPointer<QNetworkReply> reply;
    qint64 cap = 0;
    QByteArray body;
    bool exceeded = false;

    void limitBuffer()
    {
        if (reply)
            reply->setReadBufferSize(std::min(cap + 1, readBuffer));
    }

    void refuse()
    {
        exceeded = true;
        body = QByteArray();
        if (reply)
            reply->abort();
    }

    void checkLength(bool limitWithoutLength)
    {
        if (exceeded || !reply)
            return;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!length.isValid()) {
            if (limitWithoutLength)
                limitBuffer();
            return;
        }
        const qint64 announced = length.toLongLong();
        if (announced > cap)
            refuse();
        else if (body.isEmpty() && announced > 0)
            body.reserve(announced); // a compressed reply may still grow past it
    }

    void read()
    {
        if (exceeded || !reply)
            return;
        const qint64 available = reply->bytesAvailable();
        if (available <= 0)
            return;
        if (body.size() + available > cap) {
            refuse();
            return;
        }
        body.append(reply->read(available));
    }
};

CappedReply::CappedReply(QNetworkReply &reply, qint64 cap, ReadBuffer readBuffer) :
    m_state(std::make_shared<State>())
{
    m_state->reply = &reply;
    m_state->cap = cap;
    const bool fromTheStart = readBuffer == ReadBuffer::fromTheStart;
    // The network thread takes the size only from a request that has started, and a request
    // starts from the event loop: set now, the size would be lost and the thread would read
    // the connection without a bound. Set once more right after the start, it holds before
    // the first byte of the reply is read; set when the headers come, before the body is read.
    m_state->limitBuffer();
    if (fromTheStart)
        QMetaObject::invokeMethod(
            &reply, [state = m_state] { state->limitBuffer(); }, Qt::QueuedConnection);
    // The reply is the connections' context: they end with it, the state lives on in them.
    const std::shared_ptr<State> state = m_state;
    QObject::connect(&reply, &QNetworkReply::metaDataChanged, &reply,
        [state, fromTheStart] { state->checkLength(!fromTheStart); });
    QObject::connect(&reply, &QIODevice::readyRead, &reply, [state] { state->read(); });
}

qint64 CappedReply::cap() const
{
    return m_state->cap;
}

bool CappedReply::exceeded() const
{
    return m_state->exceeded;
}

QByteArray CappedReply::takeBody()
{
    m_state->read();
    if (m_state->exceeded)
        return {};
    return std::exchange(m_state->body, QByteArray());
}

QString CappedReply::sizeText(qint64 bytes)
{
    if (bytes >= replyCaps::mebibyte && bytes % replyCaps::mebibyte == 0)
        return u"%1 MiB"_s.arg(bytes / replyCaps::mebibyte);
    if (bytes >= 1024 && bytes % 1024 == 0)
        return u"%1 KiB"_s.arg(bytes / 1024);
    return u"%1 bytes"_s.arg(bytes);
}

} // namespace plenwick
