#pragma once

#include "pipeline/model/enums.h"
#include "pipeline/model/json_read.h"

#include <array>
#include <memory>
#include <string_view>

namespace plenwick {

class StageConfig;

inline constexpr size_t stageTypeCount = EnumNames<StageType>::names.size();

// What the engine knows of one stage kind, one row per StageType (stage_kinds.cpp). The
// screens keep their part of a kind (texts, pictures, its editor) in their own tables, keyed
// by the same type; a table test checks that every kind has every part.
struct StageKind {
    StageType type;
    // Reads the kind's config from a stage's "rawConfig"; throws JsonReadError.
    std::shared_ptr<StageConfig> (*read)(const JsonReader &rawConfig);
    // The config a new stage of the kind starts with.
    std::shared_ptr<StageConfig> (*freshConfig)();
    // Whether the config fills a column with AI text, which needs a signed-in account.
    bool (*usesAiText)(const StageConfig &config);

    // The stored name ("addColumn").
    std::string_view name() const { return enumName(type); }
};

// Every kind, in StageType order.
const std::array<StageKind, stageTypeCount> &stageKinds();
const StageKind &stageKind(StageType type);

} // namespace plenwick
