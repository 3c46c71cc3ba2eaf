#include "platform/parallel_ranges.h"

#include "platform/allocator_tuning.h"
#include "platform/local_zone.h"

#include <QByteArray>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace plenwick {

namespace {

int threadsFromEnvironment()
{
    bool ok = false;
    const int threads = qEnvironmentVariableIntValue("PLENWICK_THREADS", &ok);
    if (ok && threads > 0)
        return threads;
    return std::max(1, int(std::thread::hardware_concurrency()));
}

// Zero: no override.
std::atomic<int> overrideThreads { 0 };
std::atomic<qsizetype> overrideMinimum { 0 };

// The tasks of one runTasks call still running on other threads.
class TasksLeft {
public:
    explicit TasksLeft(size_t count) : m_count(count) {}

    // Under the lock, so that the waiting call, which then returns and drops this, cannot
    // see the count reach zero before the last task is done with it.
    void done()
    {
        const std::lock_guard lock(m_mutex);
        if (--m_count == 0)
            m_zero.notify_one();
    }
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_zero.wait(lock, [this] { return m_count == 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_zero;
    size_t m_count;
};

// A thread kept for the tasks of runTasks calls, one task at a time. Starting threads
// afresh for every call cost a millisecond and more per call of fourteen (their stacks and
// the allocator's caches made and torn down each time), and a stage makes many calls, a
// batch of rows each.
//
// Task i of every call goes to the i-th kept thread, as each thread allocates from a heap
// of its own: what worker i makes in one pass over the rows and lets go of in the next
// then goes back to the heap it came from, which the next pass takes it from again; spread
// over other threads' heaps it would stay there, unused. A call whose i-th thread is busy
// (calls at once, or a call within a task) takes a spare one or makes one, so every task
// still has a thread of its own. The threads live as long as the process: they are never
// ended, so that no task can outlive what it runs on at exit.
class KeptThread {
public:
    // The thread for task `index`: its own when idle, else a spare or a new one.
    static KeptThread &take(size_t index)
    {
        {
            const std::lock_guard lock(poolMutex());
            Pool &pool = threadPool();
            if (index < pool.slots.size() && pool.slots[index] && !pool.slots[index]->m_busy) {
                pool.slots[index]->m_busy = true;
                return *pool.slots[index];
            }
            if (index >= pool.slots.size() || !pool.slots[index]) {
                auto *made = new KeptThread(); // kept for good, see above
                made->m_busy = true;
                if (index >= pool.slots.size())
                    pool.slots.resize(index + 1, nullptr);
                pool.slots[index] = made;
                return *made;
            }
            if (!pool.spare.empty()) {
                KeptThread *thread = pool.spare.back();
                pool.spare.pop_back();
                thread->m_busy = true;
                return *thread;
            }
        }
        auto *made = new KeptThread(); // a spare, kept for good too
        made->m_spare = true;
        made->m_busy = true;
        return *made;
    }

    // Runs `job` on this thread, then tells `left` it is done. The thread is idle again in
    // between: not before, so that a call made within `job` cannot take the thread that
    // runs it, and not after, so that the call's next one finds it.
    void start(std::function<void()> job, TasksLeft &left)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_job = std::move(job);
            m_left = &left;
        }
        m_wake.notify_one();
    }

private:
    struct Pool {
        std::vector<KeptThread *> slots; // by task index
        std::vector<KeptThread *> spare; // idle ones of no slot
    };

    KeptThread() : m_thread([this] { serve(); }) { m_thread.detach(); }

    // Both outlive every thread.
    static std::mutex &poolMutex()
    {
        static auto *mutex = new std::mutex();
        return *mutex;
    }
    static Pool &threadPool()
    {
        static auto *pool = new Pool();
        return *pool;
    }

    void serve()
    {
        for (;;) {
            std::function<void()> job;
            TasksLeft *left = nullptr;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return bool(m_job); });
                job = std::move(m_job);
                m_job = nullptr;
                left = m_left;
            }
            job();
            job = nullptr; // what it holds goes before the call goes on
            // What the task let go of goes back to the system, as it did when each task's
            // thread ended: kept, it stayed with the thread's heap, 90 MB more at the peak of
            // a million-row run.
            returnThreadMemory();
            {
                const std::lock_guard lock(poolMutex());
                m_busy = false;
                if (m_spare)
                    threadPool().spare.push_back(this);
            }
            left->done();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::function<void()> m_job;
    TasksLeft *m_left = nullptr;
    bool m_busy = false; // under poolMutex()
    bool m_spare = false;
    std::thread m_thread;
};

} // namespace

int workerThreads()
{
    if (const int threads = overrideThreads.load(std::memory_order_relaxed); threads > 0)
        return threads;
    static const int threads = threadsFromEnvironment();
    return threads;
}

std::vector<IndexRange> splitIndexRange(qsizetype count, qsizetype minimumSize)
{
    std::vector<IndexRange> ranges;
    if (count <= 0)
        return ranges;
    if (const qsizetype minimum = overrideMinimum.load(std::memory_order_relaxed); minimum > 0)
        minimumSize = minimum;
    const qsizetype most = std::max<qsizetype>(1, count / std::max<qsizetype>(1, minimumSize));
    const qsizetype parts = std::min<qsizetype>(workerThreads(), most);
    ranges.reserve(size_t(parts));
    for (qsizetype i = 0; i < parts; ++i)
        ranges.push_back({ count * i / parts, count * (i + 1) / parts });
    return ranges;
}

void runTasks(size_t tasks, const std::function<void(size_t)> &task)
{
    if (tasks == 0)
        return;
    if (tasks == 1) {
        task(0);
        return;
    }
    // The local zone is made on first use without a lock: make it before any worker asks.
    LocalZone::current();
    std::vector<std::exception_ptr> failures(tasks);
    auto guarded = [&](size_t index) {
        try {
            task(index);
        } catch (...) {
            failures[index] = std::current_exception();
        }
    };
    TasksLeft left { tasks - 1 };
    for (size_t index = 1; index < tasks; ++index) {
        KeptThread *thread = nullptr;
        try {
            thread = &KeptThread::take(index);
        } catch (const std::system_error &) {
            // No thread to be had: the task runs here instead.
        }
        if (thread) {
            thread->start([&guarded, index] { guarded(index); }, left);
        } else {
            guarded(index);
            left.done();
        }
    }
    guarded(0);
    left.wait();
    for (const std::exception_ptr &failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

ParallelismOverride::ParallelismOverride(int threads, qsizetype minimumSize) :
    m_previousThreads(overrideThreads.exchange(threads)),
    m_previousMinimum(overrideMinimum.exchange(minimumSize))
{
}

ParallelismOverride::~ParallelismOverride()
{
    overrideThreads.store(m_previousThreads);
    overrideMinimum.store(m_previousMinimum);
}

} // namespace plenwick
