#pragma once

#include "pipeline/model/enums.h"
#include "pipeline/model/json_read.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace plenwick {

class StageConfig; // the typed configs' interface, declared with the stage configs
class StageContext;

// How the envelope reaches the typed config of its type. The stage configs' module installs
// it; until then a stage reads without a config and writes its raw config unchanged.
struct StageConfigCodec {
    // The config of `type` read from the stage's raw config; null for no config.
    std::function<std::shared_ptr<StageConfig>(StageType type, const JsonReader &rawConfig)>
        read;
    // The JSON of a config, chosen by the config's own kind.
    std::function<Json(const StageConfig &config)> write;
};
void setStageConfigCodec(StageConfigCodec codec);
const StageConfigCodec &stageConfigCodec();

// One stage of a pipeline: the envelope around a typed stage config.
struct PipelineStage {
    QString name;
    QString description;
    StageType type = StageType::filter;
    Json rawConfig = Json::object(); // the config as stored; refreshed by every toJson
    std::optional<QString> saveAs;   // name of the side table of the stage's result
    std::optional<bool> applyMain;   // false: the result goes only to the side table
    std::shared_ptr<StageConfig> config;
    std::shared_ptr<StageContext> ctx; // what the editor last derived for this stage

    static PipelineStage fromJson(const JsonReader &json);
    // Refreshes `rawConfig` from `config` first, when there is one.
    Json toJson();
};

} // namespace plenwick
