#include "pipeline/services/pipeline_update_queue.h"

#include "pipeline/contracts/page_context.h"
#include "pipeline/services/pipeline_service.h"

#include <QCoro/QCoroSignal>
#include <QObject>
#include <exception>
#include <optional>

namespace plenwick {

namespace {

// Tells the callers of one document that it has been stored, or why not.
class BatchSignal : public QObject {
    Q_OBJECT
public:
    bool finished = false;
    std::exception_ptr error;

Q_SIGNALS:
    void done();
};

} // namespace

// One document and the callers waiting for it.
struct PipelineUpdateQueue::Batch {
    PipelineDetail detail;
    PageContext *context = nullptr;
    std::shared_ptr<BatchSignal> signal = std::make_shared<BatchSignal>();
};

struct PipelineUpdateQueue::Slot {
    std::shared_ptr<Batch> inFlight;
    std::shared_ptr<Batch> waiting;
};

PipelineUpdateQueue::PipelineUpdateQueue(std::function<std::shared_ptr<PipelineService>()> store) :
    m_store(std::move(store)), m_alive(std::make_shared<bool>(true))
{
}

PipelineUpdateQueue::~PipelineUpdateQueue()
{
    *m_alive = false;
}

bool PipelineUpdateQueue::busy(const QString &id) const
{
    return m_slots.contains(id);
}

QCoro::Task<void> PipelineUpdateQueue::update(PageContext &context, PipelineDetail detail)
{
    const QString id = detail.id;
    std::shared_ptr<Batch> batch;
    auto &slot = m_slots[id];
    if (!slot) {
        slot = std::make_shared<Slot>();
        slot->inFlight = std::make_shared<Batch>();
        batch = slot->inFlight;
        batch->detail = std::move(detail);
        batch->context = &context;
        drive(id);
    } else {
        if (!slot->waiting)
            slot->waiting = std::make_shared<Batch>();
        batch = slot->waiting;
        // The newest caller's document and page stand for the whole batch.
        batch->detail = std::move(detail);
        batch->context = &context;
    }
    const std::shared_ptr<BatchSignal> signal = batch->signal;
    if (!signal->finished)
        co_await qCoro(signal.get(), &BatchSignal::done);
    if (signal->error)
        std::rethrow_exception(signal->error);
}

QCoro::Task<void> PipelineUpdateQueue::drive(QString id)
{
    const std::shared_ptr<bool> alive = m_alive;
    std::shared_ptr<Slot> slot = m_slots.value(id);
    while (slot && slot->inFlight) {
        const std::shared_ptr<Batch> batch = slot->inFlight;
        try {
            // Held across the call: signing in or out may swap the pack's store meanwhile.
            const std::shared_ptr<PipelineService> store = m_store();
            co_await store->update(*batch->context, batch->detail);
        } catch (...) {
            batch->signal->error = std::current_exception();
        }
        if (*alive) {
            slot->inFlight = std::move(slot->waiting);
            slot->waiting.reset();
            if (!slot->inFlight)
                m_slots.remove(id);
        }
        batch->signal->finished = true;
        Q_EMIT batch->signal->done();
        if (!*alive)
            co_return;
    }
}

} // namespace plenwick

#include "pipeline_update_queue.moc"
