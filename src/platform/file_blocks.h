#pragma once

#include <QtGlobal>
#include <functional>

namespace plenwick {

// What readBlocksAt read: the bytes in one run from its offset, and the error number of
// the first block within them that failed to read (0 when none did).
struct BlockReadResult {
    qsizetype read = 0;
    int error = 0;
};

// Reads up to `length` bytes of the open file `fd` from `offset` into `out`, in blocks of
// `blockSize`, on up to `threads` threads at once (the calling one among them), each taking
// the next block left. Fresh memory takes long to fault in, and a read on one thread
// faults its pages one after another; several readers fault and copy theirs side by side.
//
// `arrived(n)` runs on the calling thread each time more of the start is in: the first n
// bytes, n growing. The read ends at the first block that comes back short (the end of the
// file, which may have changed since its size was taken) or fails; what later blocks read
// is not counted. Throws only what `arrived` throws, or when no thread can be started; the
// readers have stopped by then.
BlockReadResult readBlocksAt(int fd, char *out, qint64 offset, qsizetype length,
    qsizetype blockSize, int threads, const std::function<void(qsizetype)> &arrived);

} // namespace plenwick
