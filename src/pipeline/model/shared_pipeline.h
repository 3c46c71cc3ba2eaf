#pragma once

#include "pipeline/model/pipeline_detail.h"
#include "pipeline/model/share.h"

namespace plenwick {

// A pipeline together with its share settings (share replies, built-in samples).
struct SharedPipeline {
    PipelineDetail detail;
    Share share;

    static SharedPipeline fromJson(const JsonReader &json);
    static SharedPipeline fromJsonText(std::string_view utf8);
    Json toJson();
};

} // namespace plenwick
