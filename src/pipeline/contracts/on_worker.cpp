#include "pipeline/contracts/on_worker.h"

#include <QRunnable>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void *address);
extern "C" void __tsan_release(void *address);
#endif

namespace plenwick {

void handOver([[maybe_unused]] const void *token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void *>(token));
#endif
}

void takeOver([[maybe_unused]] const void *token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void *>(token));
#endif
}

namespace {

// The pool's task is a class of its own rather than a wrapped function: Qt reaches its run()
// through Qt's own code, so the first thing of it read here comes after the mark. Qt deletes
// it on the worker once it has run.
class StartedTask final : public QRunnable {
public:
    explicit StartedTask(std::function<void()> work) : m_work(std::move(work)) {}
    void run() override
    {
        takeOver(workStartMark());
        // Let go of on this thread, with what it captured.
        const std::function<void()> work = std::move(m_work);
        work();
    }

private:
    std::function<void()> m_work;
};

} // namespace

void startOnWorker(QThreadPool &pool, std::function<void()> work)
{
    QRunnable *const task = new StartedTask(std::move(work));
    handOver(workStartMark());
    pool.start(task);
}

const void *workStartMark()
{
    static const char mark = 0;
    return &mark;
}

} // namespace plenwick
