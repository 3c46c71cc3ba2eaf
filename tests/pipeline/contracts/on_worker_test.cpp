/*
 * Checks that onWorker runs a callable on a pool thread and hands its value or exception back
 * through a task. The tests use runTask to get at the outcome, and the last one supplies its own
 * single-thread pool to make the order of two works observable.
 */
#include "pipeline/contracts/on_worker.h"
#include "pipeline/io/processor_error.h"
#include "support/run_task.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

TEST(OnWorker, TheResultComesBackFromAnotherThread)
{
    QThread *caller = QThread::currentThread();
    // Move-only work and a move-only result: neither is copied on the way.
    auto owned = std::make_unique<int>(41);
    auto work = [owned = std::move(owned), caller] {
        // The pair holds 41 + 1 and whether the thread differed, which has to be asked inside the
        // work.
        return std::make_unique<std::pair<int, bool>>(
            *owned + 1, QThread::currentThread() != caller);
    };
    const std::unique_ptr<std::pair<int, bool>> result = runTask(onWorker(std::move(work)));
    EXPECT_EQ(result->first, 42);
    EXPECT_TRUE(result->second) << "the work ran on the calling thread";
}

TEST(OnWorker, AThrowComesBackAsItWasThrown)
{
    const auto failing = [] { throw ProcessorError(u"the file is not readable"_s); };
    try {
        runTask(onWorker(failing));
        FAIL() << "no throw came back";
    } catch (const ProcessorError &error) {
        EXPECT_EQ(error.text(), u"the file is not readable"_s);
    }
    // The same for work that gives a value.
    const auto failingValue = []() -> int { throw ProcessorError(u"bad"_s); };
    EXPECT_THROW(runTask(onWorker(failingValue)), ProcessorError);
}

TEST(OnWorker, WorkOnANamedPoolWaitsItsTurnThere)
{
    // One thread: the second work cannot start before the first lets go.
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    // Starts with no permits, so the first work blocks in acquire and keeps the only thread busy
    // until the test releases it.
    QSemaphore release;
    std::vector<int> order;
    auto first = [&] {
        release.acquire();
        order.push_back(1);
    };
    auto second = [&] { order.push_back(2); };
    QCoro::Task<void> holding = onWorker(std::move(first), &pool);
    QCoro::Task<void> queued = onWorker(std::move(second), &pool);
    // Both works are submitted, but the second can only be queued.
    EXPECT_EQ(pool.activeThreadCount(), 1);
    release.release();
    // Waiting for the second work first is fine, as it can finish only after the first has left
    // the thread. Both waits must precede the read of order, which the works fill by reference
    // without a lock.
    runTask(std::move(queued));
    runTask(std::move(holding));
    EXPECT_EQ(order, (std::vector<int> { 1, 2 }));
}

} // namespace
