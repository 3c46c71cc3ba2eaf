#pragma once

#include "pipeline/services/pipeline_service.h"

#include <memory>
#include <optional>

namespace plenwick {

class PreferenceStore;

// The pipeline store of a signed-out user, in the preference store:
// - "ids": the pipeline ids in creation order, oldest first;
// - <id>: the pipeline's document JSON;
// - "runtime-" + <id>: its run settings JSON.
// A document that does not read is reported by the listing and left stored as it is. Ids that
// would overwrite the store's own keys ("ids", "themeMode", "runtime-...") are refused.
// An "ids" value that does not read as a list of texts is never written over: the listing then
// finds the documents by their keys, delete and update leave "ids" alone, and create is
// refused, since the new id could not be listed without losing the stored value.
class LocalPipelineService : public PipelineService {
public:
    static inline const QString idsKey = QStringLiteral("ids");
    static inline const QString runtimePrefix = QStringLiteral("runtime-");

    explicit LocalPipelineService(std::shared_ptr<PreferenceStore> prefs);

    // Share settings of a pipeline without a service: disabled, from a file, 10 rows.
    static Share defaultShare();

    // Runs once per store, before the first operation: stores an empty "ids" list when the
    // key holds nothing.
    void init();
    bool inited() const { return m_inited; }

    bool isLocal() const override { return true; }
    QCoro::Task<PipelineListing> listPipelines(PageContext &context) override;
    QCoro::Task<QString> create(PageContext &context, PipelineDetail detail) override;
    QCoro::Task<void> update(PageContext &context, PipelineDetail detail) override;
    QCoro::Task<void> deletePipeline(PageContext &context, QString id) override;
    QCoro::Task<RuntimeConfig> getRuntime(PageContext &context, QString id) override;
    QCoro::Task<void> upsetRuntime(PageContext &context, QString id, RuntimeConfig config) override;
    // "": no share codes without the service.
    QCoro::Task<QString> share(PageContext &context, QString id) override;
    QCoro::Task<Share> getShareConfig(PageContext &context, QString id) override;
    // Sharing needs the service; both fail with PipelineStoreError.
    QCoro::Task<void> upsertShareConfig(PageContext &context, QString id, Share share) override;
    QCoro::Task<void> createFromShare(PageContext &context, QString code) override;
    // An empty pipeline with the local default share settings.
    QCoro::Task<SharedPipeline> getSharedPipeline(PageContext &context, QString uid) override;

private:
    // The stored id list, empty when "ids" holds nothing; none when it holds something else.
    std::optional<QStringList> ids() const;
    // The keys of every stored document, found without the id list.
    QStringList documentKeys() const;
    void storeDocument(PipelineDetail &detail);

    std::shared_ptr<PreferenceStore> m_prefs;
    bool m_inited = false;
};

} // namespace plenwick
