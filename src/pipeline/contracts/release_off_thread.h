#pragma once

#include "pipeline/contracts/on_worker.h"
#include "platform/allocator_tuning.h"

#include <QThreadPool>
#include <memory>
#include <utility>

namespace plenwick {

// Lets go of `held` on a worker: a big object (a loader holding a whole file, a table of
// millions of rows, a file's bytes) takes long enough to free to hold the window, so it is
// freed there, not on the window's thread. Nothing waits for the memory to come back.
template <typename T> void releaseOffThread(T held)
{
    startOnWorker(*QThreadPool::globalInstance(),
        [held = std::move(held)]() mutable { [[maybe_unused]] const T gone = std::move(held); });
}

// Drops this reference on a worker: when it is the last one, what it points to is freed there.
template <typename T> void releaseOffThread(std::shared_ptr<T> held)
{
    if (!held)
        return;
    startOnWorker(
        *QThreadPool::globalInstance(), [held = std::move(held)]() mutable { held.reset(); });
}

// The same for a whole table or loaded file: when this was the last reference, the memory it
// held goes back to the system as well, so that the next big file is not laid on top of it.
template <typename T> void releaseTableOffThread(std::shared_ptr<T> held)
{
    if (!held)
        return;
    startOnWorker(*QThreadPool::globalInstance(), [held = std::move(held)]() mutable {
        const bool last = held.use_count() == 1;
        held.reset();
        if (last)
            returnFreeMemory();
    });
}

} // namespace plenwick
