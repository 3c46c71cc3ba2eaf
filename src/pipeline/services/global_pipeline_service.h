#pragma once

#include "pipeline/services/pipeline_service.h"

namespace plenwick {

class ApiClient;

// The pipeline store on the product's REST service, for a signed-in user and the
// shared-pipeline page:
//   GET "/v1/pipelines"                  list of {"id", "uid", "data"}
//   POST "/v1/pipelines"                 create, {"id", "data"}
//   POST, DELETE "/v1/pipelines/<id>"    update with the document, delete
//   GET, POST "/v1/runtimes/<id>"        run settings; 404: the defaults, posted back
//   POST "/v1/pipelines/<id>/share"      a share code, {"token"}
//   GET, POST "/v1/share/<id>"           share settings; 404: the defaults, not posted
//   GET "/v1/pipelines/share/<uid>"      a shared pipeline, {"data", "share"}
//   POST "/v1/pipelines/share/<code>"    copy a shared pipeline into the user's list
// Ids, uids and codes are percent-encoded into their path segment, so none can reach another
// endpoint.
class GlobalPipelineService : public PipelineService {
public:
    explicit GlobalPipelineService(ApiClient &client);

    // Share settings of a pipeline the service has none for: disabled, from a file, 100 rows.
    static Share defaultShare();

    ApiClient &client() const { return m_client; }

    bool isLocal() const override { return false; }
    QCoro::Task<PipelineListing> listPipelines(PageContext &context) override;
    QCoro::Task<QString> create(PageContext &context, PipelineDetail detail) override;
    QCoro::Task<void> update(PageContext &context, PipelineDetail detail) override;
    QCoro::Task<void> deletePipeline(PageContext &context, QString id) override;
    QCoro::Task<RuntimeConfig> getRuntime(PageContext &context, QString id) override;
    QCoro::Task<void> upsetRuntime(PageContext &context, QString id, RuntimeConfig config) override;
    QCoro::Task<QString> share(PageContext &context, QString id) override;
    QCoro::Task<Share> getShareConfig(PageContext &context, QString id) override;
    QCoro::Task<void> upsertShareConfig(PageContext &context, QString id, Share share) override;
    QCoro::Task<SharedPipeline> getSharedPipeline(PageContext &context, QString uid) override;
    QCoro::Task<void> createFromShare(PageContext &context, QString code) override;

private:
    ApiClient &m_client;
};

} // namespace plenwick
