/*
 * Checks that the update queue keeps one store call per id in flight, lets the newest document
 * replace one still waiting, and ends every caller with the result of the call that stood for it.
 * The first fixture uses a store whose updates suspend on a gate until the test releases them, so
 * each step can be inspected without timing. The second sends the same updates through the REST
 * store to a loopback service with delayed answers. In both, start() launches a detached coroutine
 * that records its outcome in a shared Waiter, which the test reads afterwards.
 */
#include "pipeline/services/api_client.h"
#include "pipeline/services/global_pipeline_service.h"
#include "pipeline/services/pipeline_service.h"
#include "pipeline/services/pipeline_update_queue.h"
#include "support/fake_service.h"
#include "support/recording_page_context.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <coroutine>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace plenwick {
namespace {

// Suspended store calls, resumed when the test says.
class Gate {
public:
    struct Awaiter {
        // Not owned; the gate must outlive every coroutine suspended on it.
        Gate *gate;
        // Never ready, so each wait suspends, even right after openAll: the gate does not stay
        // open.
        bool await_ready() const { return false; }
        // The handle does not own the coroutine and may be resumed only once per suspension.
        void await_suspend(std::coroutine_handle<> handle) { gate->m_waiting.push_back(handle); }
        void await_resume() const {}
    };

    Awaiter wait() { return { this }; }
    void openAll()
    {
        // The list is moved out before resuming, because a resumed update can let the queue start
        // the next one, which waits here again. That new handle must not change the vector being
        // walked, and it stays held until the next openAll.
        auto waiting = std::move(m_waiting);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly.
        m_waiting.clear();
        for (std::coroutine_handle<> handle : waiting)
            handle.resume();
    }

private:
    std::vector<std::coroutine_handle<>> m_waiting;
};

// A store whose updates wait until the test releases them, so what is in flight can be seen
// without timing anything.
class HeldStore : public PipelineService {
public:
    struct Call {
        QString id;
        QString name;
        bool answered = false;
    };

    std::vector<Call> calls;
    int inFlight = 0;
    int peakInFlight = 0;
    // Read after the gate opens, so a text set while a call is held makes that call fail too.
    QString failWith;
    Gate gate;

    bool isLocal() const override { return true; }
    QCoro::Task<PipelineListing> listPipelines(PageContext &) override { co_return {}; }
    QCoro::Task<QString> create(PageContext &, PipelineDetail detail) override
    {
        co_return detail.id;
    }
    // The document is taken by value because the coroutine outlives the call expression while it
    // is suspended.
    QCoro::Task<void> update(PageContext &, PipelineDetail detail) override
    {
        // Recorded before the wait, so a test sees the call as soon as it has started.
        calls.push_back({ detail.id, detail.name });
        // An index, not a reference: other calls may grow the vector during the wait and move its
        // elements.
        const size_t index = calls.size() - 1;
        peakInFlight = std::max(peakInFlight, ++inFlight);
        co_await gate.wait();
        // Counted down before the possible throw, so failed calls do not stay in the count.
        --inFlight;
        calls[index].answered = true;
        if (!failWith.isEmpty())
            throw std::runtime_error(failWith.toStdString());
    }
    QCoro::Task<void> deletePipeline(PageContext &, QString) override { co_return; }
    QCoro::Task<RuntimeConfig> getRuntime(PageContext &, QString) override { co_return {}; }
    QCoro::Task<void> upsetRuntime(PageContext &, QString, RuntimeConfig) override { co_return; }
    QCoro::Task<QString> share(PageContext &, QString) override { co_return {}; }
    QCoro::Task<Share> getShareConfig(PageContext &, QString) override { co_return {}; }
    QCoro::Task<void> upsertShareConfig(PageContext &, QString, Share) override { co_return; }
    QCoro::Task<SharedPipeline> getSharedPipeline(PageContext &, QString) override { co_return {}; }
    QCoro::Task<void> createFromShare(PageContext &, QString) override { co_return; }

    void release()
    {
        // Answers only the calls held now. Handling events afterwards lets continuations that go
        // through the event loop run before the test checks.
        gate.openAll();
        QCoreApplication::processEvents();
    }
};

PipelineDetail named(const QString &id, const QString &name)
{
    PipelineDetail detail;
    detail.id = id;
    detail.name = name;
    return detail;
}

// done is set on success and on failure alike; error stays empty on success. It is shared, so the
// coroutine can write to it whatever the test does with its own pointer.
struct Waiter {
    bool done = false;
    QString error;
};

// queue and page are references and must outlive the coroutine; the document and the waiter are
// held by value in its frame.
QCoro::Task<void> await(PipelineUpdateQueue &queue, PageContext &page, PipelineDetail detail,
    std::shared_ptr<Waiter> waiter)
{
    // The task is dropped by the caller, so an exception has to be caught here to be seen at all.
    try {
        co_await queue.update(page, std::move(detail));
    } catch (const std::exception &error) {
        waiter->error = QString::fromUtf8(error.what());
    }
    waiter->done = true;
}

class UpdateQueueTest : public testing::Test {
protected:
    std::shared_ptr<Waiter> start(const QString &id, const QString &name)
    {
        auto waiter = std::make_shared<Waiter>();
        // A QCoro task starts at once and keeps running when its Task object is dropped. When this
        // returns, an update that need not wait has already reached the store.
        await(queue, page, named(id, name), waiter);
        return waiter;
    }

    std::shared_ptr<HeldStore> store = std::make_shared<HeldStore>();
    // The queue asks for its store through this function. The cast gives the lambda the base
    // pointer type while sharing ownership.
    PipelineUpdateQueue queue { [this] {
        return std::static_pointer_cast<PipelineService>(store);
    } };
    RecordingPageContext page;
};

TEST_F(UpdateQueueTest, ThreeUpdatesOfOneIdStoreTheFirstAndTheLast)
{
    const auto first = start(u"p"_s, u"one"_s);
    const auto second = start(u"p"_s, u"two"_s);
    const auto third = start(u"p"_s, u"three"_s);
    // "one" goes straight to the store; "two" waits and is then replaced by "three".
    ASSERT_EQ(store->calls.size(), 1u) << "one update in flight";
    EXPECT_TRUE(queue.busy(u"p"_s));
    store->release();
    EXPECT_TRUE(first->done);
    // The document "two" is never sent, yet its caller is not finished early: it waits for the
    // call that carries "three".
    EXPECT_FALSE(second->done);
    ASSERT_EQ(store->calls.size(), 2u);
    EXPECT_EQ(store->calls[1].name, u"three"_s) << "the newest document replaced the waiting one";
    store->release();
    EXPECT_TRUE(second->done);
    EXPECT_TRUE(third->done);
    EXPECT_EQ(store->calls.size(), 2u);
    // Three updates led to two calls, one after the other.
    EXPECT_EQ(store->peakInFlight, 1);
    EXPECT_FALSE(queue.busy(u"p"_s));
}

TEST_F(UpdateQueueTest, TwoIdsGoInParallel)
{
    const auto a = start(u"a"_s, u"A"_s);
    const auto b = start(u"b"_s, u"B"_s);
    // The limit holds per id, so different ids do not wait for each other; one release then
    // answers both.
    EXPECT_EQ(store->inFlight, 2);
    store->release();
    EXPECT_TRUE(a->done);
    EXPECT_TRUE(b->done);
}

TEST_F(UpdateQueueTest, AFailureReachesEveryCallerItCarried)
{
    const auto first = start(u"p"_s, u"one"_s);
    // Set while the first call is held, so that one fails as well.
    store->failWith = u"no network"_s;
    const auto second = start(u"p"_s, u"two"_s);
    const auto third = start(u"p"_s, u"three"_s);
    store->release();
    EXPECT_EQ(first->error, u"no network"_s);
    // The failed first call did not stop the waiting document from being sent. This one call
    // stands for two callers, and both get its error.
    store->release();
    EXPECT_EQ(second->error, u"no network"_s);
    EXPECT_EQ(third->error, u"no network"_s);
    EXPECT_FALSE(queue.busy(u"p"_s));
    // The queue goes on after a failure.
    store->failWith.clear();
    const auto again = start(u"p"_s, u"four"_s);
    store->release();
    EXPECT_TRUE(again->done);
    EXPECT_TRUE(again->error.isEmpty());
}

// The same queue over the REST store and a loopback service whose answers are held 300 ms.
class UpdateQueueOverService : public testing::Test {
protected:
    // Also the lower bound for the gap between two requests of one id.
    static constexpr std::chrono::milliseconds held { 300 };

    void SetUp() override
    {
        client.setToken(u"token"_s);
        for (const QString &id : { u"a"_s, u"b"_s })
            service.setReply(u"POST"_s, u"/v1/pipelines/"_s + id,
                FakeService::Reply { .body = "{}", .delay = held });
    }

    std::shared_ptr<Waiter> start(const QString &id, const QString &name)
    {
        auto waiter = std::make_shared<Waiter>();
        await(queue, page, named(id, name), waiter);
        return waiter;
    }

    // Runs the event loop until every waiter is done, for at most ten seconds.
    static bool finish(const std::vector<std::shared_ptr<Waiter>> &waiters)
    {
        const auto allDone = [&] {
            return std::all_of(
                waiters.begin(), waiters.end(), [](const auto &w) { return w->done; });
        };
        // The limit turns an update that never ends into a failed assertion instead of a hanging
        // test run.
        QElapsedTimer clock;
        clock.start();
        while (!allDone() && clock.elapsed() < 10'000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // processEvents returns at once when nothing is pending; the short sleep keeps the
            // loop from spinning.
            QThread::msleep(1);
        }
        return allDone();
    }

    static QString nameOf(const FakeService::Request &request)
    {
        return QString::fromStdString(request.json()["name"].get<std::string>());
    }

    // The order matters: the client needs the address of the running service, and the store is
    // built on the client.
    FakeService service;
    ApiClient client { service.baseAddress() };
    std::shared_ptr<PipelineService> store = std::make_shared<GlobalPipelineService>(client);
    PipelineUpdateQueue queue { [this] { return store; } };
    RecordingPageContext page;
};

TEST_F(UpdateQueueOverService, ThreeUpdatesOfOneIdSendTheFirstThenTheLast)
{
    const auto first = start(u"a"_s, u"one"_s);
    const auto second = start(u"a"_s, u"two"_s);
    const auto third = start(u"a"_s, u"three"_s);
    ASSERT_TRUE(finish({ first, second, third }));
    const auto sent = service.requests(u"POST"_s, u"/v1/pipelines/a"_s);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(nameOf(sent[0]), u"one"_s);
    EXPECT_EQ(nameOf(sent[1]), u"three"_s) << "the newest document stands for the waiting ones";
    // The second request leaves only after the first answer, which is held for 300 ms, so the
    // arrivals lie at least that far apart.
    EXPECT_GE(sent[1].receivedAt - sent[0].receivedAt, held) << "sent after the first answer";
    EXPECT_EQ(service.peakInFlight(), 1);
    for (const auto &waiter : { first, second, third })
        EXPECT_TRUE(waiter->error.isEmpty());
    EXPECT_FALSE(queue.busy(u"a"_s));
}

TEST_F(UpdateQueueOverService, TwoIdsAreSentInParallel)
{
    const auto a = start(u"a"_s, u"A"_s);
    const auto b = start(u"b"_s, u"B"_s);
    ASSERT_TRUE(finish({ a, b }));
    EXPECT_EQ(service.requests(u"POST"_s, u"/v1/pipelines/a"_s).size(), 1u);
    EXPECT_EQ(service.requests(u"POST"_s, u"/v1/pipelines/b"_s).size(), 1u);
    // A peak of two means the second request arrived while the first was still unanswered.
    EXPECT_EQ(service.peakInFlight(), 2);
}

TEST_F(UpdateQueueOverService, ADroppedConnectionReachesEveryCallerItCarried)
{
    // Removes the standing replies from SetUp, so that the two queued below answer in order.
    service.clearReplies();
    // The delay keeps the first request open while the other two updates are queued; the second
    // connection is dropped without one.
    service.queueReply(u"POST"_s, u"/v1/pipelines/a"_s,
        FakeService::Reply { .body = "{}", .delay = held, .drop = true });
    service.queueReply(
        u"POST"_s, u"/v1/pipelines/a"_s, FakeService::Reply { .body = {}, .drop = true });
    const auto first = start(u"a"_s, u"one"_s);
    const auto second = start(u"a"_s, u"two"_s);
    const auto third = start(u"a"_s, u"three"_s);
    ASSERT_TRUE(finish({ first, second, third }));
    EXPECT_FALSE(first->error.isEmpty());
    EXPECT_FALSE(second->error.isEmpty());
    // Both callers were carried by the same request, hence the same text.
    EXPECT_EQ(second->error, third->error);
    // One request for the first caller and one for the other two: a dropped request is not sent
    // again.
    EXPECT_EQ(service.requests(u"POST"_s, u"/v1/pipelines/a"_s).size(), 2u);
}

} // namespace
} // namespace plenwick
