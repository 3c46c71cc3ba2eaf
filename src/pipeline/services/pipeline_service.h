#pragma once

#include "pipeline/model/pipeline_detail.h"
#include "pipeline/model/runtime_config.h"
#include "pipeline/model/share.h"
#include "pipeline/model/shared_pipeline.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <stdexcept>
#include <vector>

namespace plenwick {

class PageContext;

// A store operation that failed after the user was told, or that the store cannot do. The
// text may be empty: the error dialog has already shown the service's answer.
class PipelineStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A stored pipeline whose document does not read; it stays stored as it is, and deleting it
// by its id works. The id is "" when even that did not read (a server entry).
struct UnreadablePipeline {
    QString id;
    QString error;
};

// What listing the store gives: every readable pipeline, with `id` and `uid` set, and the
// stored ones that did not read, in the store's order.
struct PipelineListing {
    std::vector<PipelineDetail> pipelines;
    std::vector<UnreadablePipeline> unreadable;
    // The store's own list of its pipelines did not read (only the local store keeps one):
    // the pipelines are those found stored without it, in no particular order, and none can
    // be added until the list reads again.
    bool listUnreadable = false;
};

// The pipeline store: documents, their run settings and sharing. Every operation takes the
// asking page's context first (the REST client shows its dialogs and the sign-in page there;
// the local store ignores it). Constructing a store refills the formula function registry.
// A write the service refuses (create, update, delete, share settings, a share-code import)
// fails with an empty PipelineStoreError once the service's answer has been shown.
class PipelineService {
public:
    virtual ~PipelineService();

    // True for the preference-store kind (signed out); the sample list reads it.
    virtual bool isLocal() const = 0;

    virtual QCoro::Task<PipelineListing> listPipelines(PageContext &context) = 0;
    // `detail.id` is set by the caller; gives that id back.
    virtual QCoro::Task<QString> create(PageContext &context, PipelineDetail detail) = 0;
    // Stores the whole document under `detail.id`.
    virtual QCoro::Task<void> update(PageContext &context, PipelineDetail detail) = 0;
    virtual QCoro::Task<void> deletePipeline(PageContext &context, QString id) = 0;
    // The stored run settings; when there are none, the defaults, which are stored first.
    // Settings that do not read are reported on the page and give the defaults, unstored.
    virtual QCoro::Task<RuntimeConfig> getRuntime(PageContext &context, QString id) = 0;
    virtual QCoro::Task<void> upsetRuntime(PageContext &context, QString id, RuntimeConfig config)
        = 0;
    // The share code, "" when there is none.
    virtual QCoro::Task<QString> share(PageContext &context, QString id) = 0;
    virtual QCoro::Task<Share> getShareConfig(PageContext &context, QString id) = 0;
    virtual QCoro::Task<void> upsertShareConfig(PageContext &context, QString id, Share share) = 0;
    virtual QCoro::Task<SharedPipeline> getSharedPipeline(PageContext &context, QString uid) = 0;
    virtual QCoro::Task<void> createFromShare(PageContext &context, QString code) = 0;

protected:
    PipelineService();
};

} // namespace plenwick
