#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace plenwick {

// The bytes of an input file as the file picker or a test hands them over, delivered in
// chunks. A loader owns its stream and reads it once.
class ByteStream {
public:
    virtual ~ByteStream() = default;

    // The next chunk, or none at the end. Throws ProcessorError when reading fails.
    virtual QCoro::Task<std::optional<QByteArray>> next() = 0;
    // The total size when known up front (lets the reader allocate once), else -1.
    virtual qsizetype sizeHint() const { return -1; }
    // Stops the stream early; a loader that gives up calls it before it throws.
    virtual void cancel() {}

    // Whether readDirectly works: a file, which a loader reads on a worker thread in blocks
    // of blockSize() straight into its buffer, scanning each block while the next is read.
    virtual bool readsDirectly() const { return false; }
    // Reads up to `room` bytes into `out` and returns how many, 0 at the end. Throws
    // ProcessorError as next() does. Never waits on the event loop.
    virtual qsizetype readDirectly(char *out, qsizetype room);
    // The same on up to `threads` threads at once, a block each at a time; `arrived(n)` runs
    // on this thread each time the first n bytes are in. The default reads a block at a time
    // with readDirectly.
    virtual qsizetype readDirectlyInParallel(
        char *out, qsizetype room, int threads, const std::function<void(qsizetype)> &arrived);
    virtual qsizetype blockSize() const { return defaultBlockSize; }
    // A new stream over the same source from its start, for a loader that gave its bytes back
    // and must read them again: a file; none for bytes that nothing keeps.
    virtual std::unique_ptr<ByteStream> reopened() const { return nullptr; }

    static constexpr qsizetype defaultBlockSize = qsizetype(4) << 20;

    // Bytes already in memory, as one chunk.
    static std::unique_ptr<ByteStream> fromBytes(QByteArray bytes);
    // A file read in chunks; a file that cannot be opened fails the first next().
    static std::unique_ptr<ByteStream> fromFile(
        const QString &path, qsizetype blockSize = defaultBlockSize);
};

// How many threads read a file at once.
int readerThreads();

// Collects every chunk, in order. A failing stream is cancelled and its error passed on.
QCoro::Task<QByteArray> readAllBytes(ByteStream &stream);

} // namespace plenwick
