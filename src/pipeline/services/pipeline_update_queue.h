#pragma once

#include "pipeline/model/pipeline_detail.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

namespace plenwick {

class PageContext;
class PipelineService;

// Orders the stores of whole pipeline documents. A store that answers slowly, or repeats a
// refused request over a second connection, could otherwise land an older document after a
// newer one. Per pipeline id at most one update is in flight; the calls made meanwhile
// replace the one waiting document (each is whole, so the newest holds every change) and all
// of them complete when it has been stored. A failure reaches every caller it carried, and
// the id stays marked unsaved until a later document of it is stored: the document stays
// changed in memory, so its page sends it again with the next change or when it is left.
class PipelineUpdateQueue {
public:
    // The store is read at each update, so a swapped store gets the next document.
    explicit PipelineUpdateQueue(std::function<std::shared_ptr<PipelineService>()> store);
    ~PipelineUpdateQueue();
    PipelineUpdateQueue(const PipelineUpdateQueue &) = delete;
    PipelineUpdateQueue &operator=(const PipelineUpdateQueue &) = delete;

    // Completes once `detail`, or a newer document of its id, has been stored; throws what
    // that store call threw. `context` must stay alive until then.
    QCoro::Task<void> update(PageContext &context, PipelineDetail detail);

    // Whether an update of `id` is in flight.
    bool busy(const QString &id) const;
    // Whether the last document of `id` that went to the store failed there.
    bool unsaved(const QString &id) const { return m_unsaved.contains(id); }

private:
    struct Batch;
    struct Slot;

    QCoro::Task<void> drive(QString id);

    std::function<std::shared_ptr<PipelineService>()> m_store;
    QHash<QString, std::shared_ptr<Slot>> m_slots;
    QSet<QString> m_unsaved;
    std::shared_ptr<bool> m_alive;
};

} // namespace plenwick
