#pragma once

#include "formula/empty_registry_error.h"
#include "pipeline/model/enums.h"
#include "pipeline/model/json_read.h"

#include <functional>
#include <memory>

namespace plenwick {

class StageConfig;

// Reads the config of one stage kind from a stage's "rawConfig"; throws JsonReadError.
using StageConfigReader = std::function<std::shared_ptr<StageConfig>(const JsonReader &)>;

// Makes `reader` the reader of `type`'s configs, replacing an earlier one, and connects the
// registry to PipelineStage's reading and writing. A type without a reader reads as a
// stage without a config, which is never valid.
void registerStageConfig(StageType type, StageConfigReader reader);
// Forgets every reader (tests that register their own kinds start from here, and register
// the built-in kinds again when they are done).
void clearStageConfigs();
// The reader of `type`, or null; throws EmptyRegistryError while no kind is registered.
const StageConfigReader *stageConfigReader(StageType type);

// Registers the readers of the built-in stage kinds, from their rows in stage_kinds.cpp;
// registerBuiltins() calls this once at start.
void registerBuiltinStageConfigs();

} // namespace plenwick
