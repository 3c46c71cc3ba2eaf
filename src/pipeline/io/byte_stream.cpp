#include "pipeline/io/byte_stream.h"

#include "pipeline/contracts/on_worker.h"
#include "pipeline/io/processor_error.h"
#include "platform/allocator_tuning.h"
#include "platform/file_blocks.h"
#include "platform/parallel_ranges.h"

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

// An open input file. A whole-file read runs on a worker, which holds it too: the loader
// that owns the stream may be gone before the read ends.
struct InputFile {
    explicit InputFile(const QString &path) : file(path) {}

    // Opens the file on the first read; false when there is nothing (more) to read. A pipe
    // is at its end only when a read says so: with nothing written yet it looks at its end.
    bool openOnce()
    {
        if (!opened) {
            opened = true;
            if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                throw ProcessorError(u"cannot open the file: "_s + file.errorString());
        }
        return file.isOpen() && (file.isSequential() || !file.atEnd());
    }

    // Up to `room` bytes from where the file stands, on up to `threads` threads (see
    // readBlocksAt); the file then stands past them.
    qsizetype readInBlocks(char *out, qsizetype room, qsizetype blockSize, int threads,
        const std::function<void(qsizetype)> &arrived)
    {
        if (room <= 0 || !openOnce())
            return 0;
        if (file.isSequential())
            return readInTurn(out, room, arrived);
        const qint64 at = file.pos();
        const BlockReadResult result
            = readBlocksAt(file.handle(), out, at, room, blockSize, threads, arrived);
        if (result.error != 0)
            throw ProcessorError(u"cannot read the file: "_s + qt_error_string(result.error));
        if (!file.seek(at + result.read))
            throw ProcessorError(u"cannot read the file: "_s + file.errorString());
        return result.read;
    }

    // A pipe or a device, which has no places to read at: its bytes as they come.
    qsizetype readInTurn(char *out, qsizetype room, const std::function<void(qsizetype)> &arrived)
    {
        qsizetype filled = 0;
        while (filled < room) {
            const qint64 read = file.read(out + filled, room - filled);
            if (read < 0)
                throw ProcessorError(u"cannot read the file: "_s + file.errorString());
            if (read == 0)
                break;
            filled += qsizetype(read);
            arrived(filled);
        }
        return filled;
    }

    // The rest of the file as one chunk: the loaders need the file whole, and one buffer
    // filled in place touches its memory once, where chunks would be copied into it.
    QByteArray readRest(qsizetype blockSize)
    {
        if (!openOnce())
            return {};
        const qint64 remaining = file.size() - file.pos();
        QByteArray chunk(remaining > 0 ? remaining : chunkSize, Qt::Uninitialized);
        adviseHugePages(chunk.data(), size_t(chunk.size()));
        qsizetype read = readInBlocks(
            chunk.data(), chunk.size(), blockSize, readerThreads(), [](qsizetype) {});
        // A file that grew since its size was taken is read to its end.
        while (read == chunk.size() && !file.atEnd()) {
            chunk.resize(chunk.size() * 2);
            read += readInBlocks(
                chunk.data() + read, chunk.size() - read, blockSize, 1, [](qsizetype) {});
        }
        chunk.resize(read);
        return chunk;
    }

    static constexpr qint64 chunkSize = qint64(16) << 20;
    QFile file;
    bool opened = false;
};

class FileStream final : public ByteStream {
public:
    FileStream(const QString &path, qsizetype blockSize) :
        m_file(std::make_shared<InputFile>(path)), m_blockSize(std::max<qsizetype>(blockSize, 1))
    {
    }

    QCoro::Task<std::optional<QByteArray>> next() override
    {
        if (m_file->opened && !m_file->file.isOpen())
            co_return std::nullopt; // cancelled
        // A big file takes long enough to read to hold the window. (The work is named apart
        // from the await: a lambda's captures in an awaited expression are not safe with
        // every compiler.) What the read throws comes back here.
        auto read = [file = m_file, blockSize = m_blockSize] { return file->readRest(blockSize); };
        QByteArray bytes = co_await onWorker(std::move(read));
        if (bytes.isEmpty())
            co_return std::nullopt; // the end: a read gives something until then
        co_return bytes;
    }
    qsizetype sizeHint() const override { return m_file->file.size(); }
    void cancel() override { m_file->file.close(); }

    bool readsDirectly() const override { return true; }
    qsizetype readDirectly(char *out, qsizetype room) override
    {
        return m_file->readInBlocks(out, room, room, 1, [](qsizetype) {});
    }
    qsizetype readDirectlyInParallel(char *out, qsizetype room, int threads,
        const std::function<void(qsizetype)> &arrived) override
    {
        return m_file->readInBlocks(out, room, m_blockSize, threads, arrived);
    }
    qsizetype blockSize() const override { return m_blockSize; }
    std::unique_ptr<ByteStream> reopened() const override
    {
        return std::make_unique<FileStream>(m_file->file.fileName(), m_blockSize);
    }

private:
    std::shared_ptr<InputFile> m_file;
    qsizetype m_blockSize;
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

qsizetype ByteStream::readDirectlyInParallel(
    char *out, qsizetype room, int, const std::function<void(qsizetype)> &arrived)
{
    qsizetype filled = 0;
    while (filled < room) {
        const qsizetype read = readDirectly(out + filled, std::min(blockSize(), room - filled));
        if (read == 0)
            break;
        filled += read;
        arrived(filled);
    }
    return filled;
}

int readerThreads()
{
    // Past about eight, more readers fault no faster (measured on a 15-core machine).
    constexpr int mostReaders = 8;
    return std::min(workerThreads(), mostReaders);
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
