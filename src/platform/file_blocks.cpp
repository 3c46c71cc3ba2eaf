#include "platform/file_blocks.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace plenwick {

namespace {

// One block read whole: pread may stop short of it before the end of the file (a signal,
// a very large read), so it is asked again for the rest.
BlockReadResult readWhole(int fd, char *out, qint64 offset, qsizetype length)
{
    BlockReadResult result;
    while (result.read < length) {
        const ssize_t got = ::pread(
            fd, out + result.read, size_t(length - result.read), off_t(offset + result.read));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            result.error = errno;
            break;
        }
        if (got == 0)
            break;
        result.read += qsizetype(got);
    }
    return result;
}

} // namespace

BlockReadResult readBlocksAt(int fd, char *out, qint64 offset, qsizetype length,
    qsizetype blockSize, int threads, const std::function<void(qsizetype)> &arrived)
{
    if (length <= 0)
        return {};
    blockSize = std::max<qsizetype>(blockSize, 1);
    const qsizetype blocks = (length - 1) / blockSize + 1;
    const auto blockLength
        = [&](qsizetype b) { return std::min(blockSize, length - b * blockSize); };

    std::mutex mutex;
    std::condition_variable done;
    std::vector<BlockReadResult> results(static_cast<size_t>(blocks));
    std::vector<char> finished(static_cast<size_t>(blocks), 0);
    std::atomic<qsizetype> next = 0;
    // A block came back short: the blocks not yet taken lie past the end and are not read.
    std::atomic<bool> ended = false;

    const auto readNext = [&]() -> bool {
        // A block once taken is always read, so that every block before the end is in.
        if (ended.load(std::memory_order_relaxed))
            return false;
        const qsizetype b = next.fetch_add(1, std::memory_order_relaxed);
        if (b >= blocks)
            return false;
        const BlockReadResult result
            = readWhole(fd, out + b * blockSize, offset + b * blockSize, blockLength(b));
        if (result.read < blockLength(b))
            ended.store(true, std::memory_order_relaxed);
        {
            const std::lock_guard lock(mutex);
            results[size_t(b)] = result;
            finished[size_t(b)] = 1;
        }
        done.notify_all();
        return true;
    };

    // The helpers are joined however this ends, `arrived` throwing included.
    struct Helpers {
        std::atomic<bool> &ended;
        std::vector<std::thread> threads;
        ~Helpers()
        {
            ended.store(true, std::memory_order_relaxed);
            for (std::thread &thread : threads)
                thread.join();
        }
    } helpers { ended, {} };
    const auto helping = size_t(std::clamp<qsizetype>(qsizetype(threads), 1, blocks) - 1);
    helpers.threads.reserve(helping);
    for (size_t h = 0; h < helping; ++h)
        helpers.threads.emplace_back([&] {
            while (readNext()) {}
        });

    // The calling thread reads too, and passes on the start as it fills; once no block is
    // left to take, it waits for the others' blocks in order.
    BlockReadResult total;
    qsizetype frontier = 0; // the blocks counted so far
    bool stopped = false;
    while (!stopped && frontier < blocks) {
        const bool read = readNext();
        qsizetype before = total.read;
        {
            std::unique_lock lock(mutex);
            if (!read)
                done.wait(lock, [&] { return finished[size_t(frontier)] != 0; });
            for (; frontier < blocks && finished[size_t(frontier)]; ++frontier) {
                const BlockReadResult &result = results[size_t(frontier)];
                total.read += result.read;
                if (result.error != 0 || result.read < blockLength(frontier)) {
                    total.error = result.error;
                    stopped = true;
                    break;
                }
            }
        }
        if (total.read > before)
            arrived(total.read);
    }
    return total;
}

} // namespace plenwick
