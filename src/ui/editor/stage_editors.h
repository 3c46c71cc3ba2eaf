#pragma once

#include "pipeline/model/enums.h"
#include "pipeline/model/stage_config.h"
#include "pipeline/model/stage_context.h"
#include "ui/kit/scaffold_action.h"

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace plenwick {

// Makes the stage settings page re-ask Save, its actions and its tab states; the kind's
// editor re-syncs itself.
using StageRefresh = std::function<void()>;
// Applies a change to the config, then refreshes the page as StageRefresh does.
using StageUpdate = std::function<void(const std::function<void()> &change)>;

// The settings view and page actions of one stage kind. The configs stay free of widgets:
// the page finds a kind's editor here by the stage's type.
struct StageEditor {
    // The kind's settings view for `config`, made once per config object.
    std::function<QWidget *(
        std::shared_ptr<StageConfig> config, const StageContext &ctx, StageRefresh refresh)>
        render;
    // The page actions while "Stage settings" is shown.
    std::function<std::vector<ScaffoldAction>(
        std::shared_ptr<StageConfig> config, const StageContext &ctx, StageUpdate update)>
        actions;
};

// The editor of `type`, from the screens' row of each kind (stage_editors.cpp).
const StageEditor &stageEditor(StageType type);
// Puts a kind's own editor in place of the current one.
void setStageEditor(StageType type, StageEditor editor);

} // namespace plenwick
