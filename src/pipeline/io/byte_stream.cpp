#include "pipeline/io/byte_stream.h"

#include "pipeline/io/processor_error.h"
#include "platform/allocator_tuning.h"

#include <QFile>
#include <algorithm>

namespace plenwick {

using namespace Qt::StringLiterals;

namespace {

class MemoryStream final : public ByteStream {
public:
    explicit MemoryStream(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    QCoro::Task<std::optional<QByteArray>> next() override
    {
        if (m_done)
            co_return std::nullopt;
        m_done = true;
        co_return std::move(m_bytes);
    }
    qsizetype sizeHint() const override { return m_done ? 0 : m_bytes.size(); }
    void cancel() override
    {
        m_done = true;
        m_bytes.clear();
    }

private:
    QByteArray m_bytes;
    bool m_done = false;
};

class FileStream final : public ByteStream {
public:
    FileStream(const QString &path, qsizetype blockSize) :
        m_file(path), m_blockSize(std::max<qsizetype>(blockSize, 1))
    {
    }

    QCoro::Task<std::optional<QByteArray>> next() override
    {
        if (!openOnce())
            co_return std::nullopt;
        // The loaders need the file whole: one read into one buffer touches its memory once,
        // where chunks would be copied into it.
        const qint64 remaining = m_file.size() - m_file.pos();
        QByteArray chunk(remaining > 0 ? remaining : chunkSize, Qt::Uninitialized);
        adviseHugePages(chunk.data(), size_t(chunk.size()));
        const qint64 read = m_file.read(chunk.data(), chunk.size());
        if (read <= 0 && !m_file.atEnd())
            throw ProcessorError(u"cannot read the file: "_s + m_file.errorString());
        chunk.resize(std::max<qint64>(read, 0));
        co_return chunk;
    }
    qsizetype sizeHint() const override { return m_file.size(); }
    void cancel() override { m_file.close(); }

    bool readsDirectly() const override { return true; }
    qsizetype readDirectly(char *out, qsizetype room) override
    {
        if (room <= 0 || !openOnce())
            return 0;
        const qint64 read = m_file.read(out, room);
        if (read <= 0 && !m_file.atEnd())
            throw ProcessorError(u"cannot read the file: "_s + m_file.errorString());
        return qsizetype(std::max<qint64>(read, 0));
    }
    qsizetype blockSize() const override { return m_blockSize; }
    std::unique_ptr<ByteStream> reopened() const override
    {
        return std::make_unique<FileStream>(m_file.fileName(), m_blockSize);
    }

private:
    // Opens the file on the first read; false when there is nothing (more) to read.
    bool openOnce()
    {
        if (!m_opened) {
            m_opened = true;
            if (!m_file.open(QIODevice::ReadOnly))
                throw ProcessorError(u"cannot open the file: "_s + m_file.errorString());
        }
        return m_file.isOpen() && !m_file.atEnd();
    }

    static constexpr qint64 chunkSize = qint64(16) << 20;
    QFile m_file;
    qsizetype m_blockSize;
    bool m_opened = false;
};

} // namespace

std::unique_ptr<ByteStream> ByteStream::fromBytes(QByteArray bytes)
{
    return std::make_unique<MemoryStream>(std::move(bytes));
}

std::unique_ptr<ByteStream> ByteStream::fromFile(const QString &path, qsizetype blockSize)
{
    return std::make_unique<FileStream>(path, blockSize);
}

qsizetype ByteStream::readDirectly(char *, qsizetype)
{
    return 0;
}

QCoro::Task<QByteArray> readAllBytes(ByteStream &stream)
{
    QByteArray all;
    try {
        const qsizetype expected = stream.sizeHint();
        std::optional<QByteArray> chunk = co_await stream.next();
        if (chunk && expected >= 0 && chunk->size() == expected) {
            // One chunk holding everything: taken over without a copy.
            all = std::move(*chunk);
            chunk = co_await stream.next();
        } else if (expected > 0) {
            all.reserve(expected);
        }
        while (chunk) {
            all.append(*chunk);
            chunk = co_await stream.next();
        }
    } catch (...) {
        stream.cancel();
        throw;
    }
    co_return all;
}

} // namespace plenwick
