#pragma once

#include "pipeline/model/pipeline_detail.h"

namespace plenwick {

// One item of the server's pipeline list.
struct ApiPipelineDetail {
    QString id;
    QString uid;
    PipelineDetail data;

    static ApiPipelineDetail fromJson(const JsonReader &json);
    Json toJson();
};

} // namespace plenwick
