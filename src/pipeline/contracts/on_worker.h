#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFutureInterface>
#include <QThreadPool>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace plenwick {

// Qt's thread pool and futures order a task after the thread that starts it and before the
// one that awaits it, but inside Qt, which ThreadSanitizer does not see into (Qt is not built
// with it). These marks tell it, through the address of something both sides share: what
// one thread did before handOver(token) comes before what another does after
// takeOver(token). In any other build they are nothing.
void handOver(const void *token);
void takeOver(const void *token);

namespace detail {

template <typename Result> struct WorkOutcome {
    std::optional<Result> value;
    std::exception_ptr failure;

    void run(auto &work) { value.emplace(work()); }
    Result take()
    {
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*value);
    }
};

template <> struct WorkOutcome<void> {
    std::exception_ptr failure;

    void run(auto &work) { work(); }
    void take()
    {
        if (failure)
            std::rethrow_exception(failure);
    }
};

} // namespace detail

// The mark every start of work on a worker is handed over through. A worker takes it over
// before it reads anything of its task, even the pointer its task captured, so it is one
// address known to both sides rather than one of each task's own. Only the threads that
// start work hand it over, so workers are not ordered among themselves by it.
const void *workStartMark();

// Starts work() on a thread of `pool` and does not wait for it: what it does is never read
// back. The same marks order it after what this thread did before.
void startOnWorker(QThreadPool &pool, std::function<void()> work);

// Runs work() on a thread of `pool` (Qt's shared pool unless one is named), awaited through
// the event loop, and gives back what it returned, or rethrows what it threw. The work and
// its outcome sit in one block of this program's own, made whole before the hand-over and
// read only after it is taken back, so none of it passes through Qt's copies of a task's
// arguments or its store of results; only the end is reported through a future. What the
// work captured is let go on the worker before the end is reported, so it is never freed by
// the pool after the awaiting side has gone on.
template <typename Work>
QCoro::Task<std::invoke_result_t<Work &>> onWorker(Work work, QThreadPool *pool = nullptr)
{
    using Result = std::invoke_result_t<Work &>;
    struct Handed {
        explicit Handed(Work work) : work(std::move(work)) {}
        std::optional<Work> work;
        detail::WorkOutcome<Result> outcome;
        QFutureInterface<void> finished;
    };
    const auto handed = std::make_shared<Handed>(std::move(work));
    handed->finished.reportStarted();
    const QFuture<void> finished = handed->finished.future();
    startOnWorker(pool ? *pool : *QThreadPool::globalInstance(), [held = handed]() mutable {
        // The worker's hold on the block is taken out of the task, so that it can let go of
        // it before the end is reported.
        std::shared_ptr<Handed> mine = std::move(held);
        try {
            mine->outcome.run(*mine->work);
        } catch (...) {
            mine->outcome.failure = std::current_exception();
        }
        mine->work.reset();
        QFutureInterface<void> end = mine->finished;
        handOver(mine.get());
        // The awaiting side holds the block until it has taken the outcome, so it lets go of
        // it last, on its own thread.
        mine.reset();
        end.reportFinished();
    });
    co_await finished;
    takeOver(handed.get());
    co_return handed->outcome.take();
}

} // namespace plenwick
