#pragma once

#include "pipeline/model/stage_context.h"

#include <functional>
#include <memory>
#include <vector>

namespace plenwick {

struct PipelineDetail;
struct PipelineStage;

// Sees one stage with the context it works on; false stops the walk.
using StageContextVisit
    = std::function<bool(PipelineStage &stage, const std::shared_ptr<StageContext> &stageCtx)>;

// The stage-context chain over `main`, stage by stage:
// 1. the stage's context is a copy of `main` taken before the stage; its tables are the side
//    tables saved by earlier stages of this walk, so a name saved twice is caught;
// 2. `main` becomes the context below the stage (contextBelow): the stage's change, unless
//    it forks the main table (PipelineStage::forksMainTable, the run's snapshot rule), and
//    for a stage with a `saveAs` (even an empty one) that table, with the columns of the
//    context it changed;
// 4. `visit` sees the stage and its context.
// Returns false when `visit` stopped the walk.
bool walkStageContexts(
    std::vector<PipelineStage> &stages, StageContext &main, const StageContextVisit &visit);

// The context a new stage right below `stage` works on, as the run sees it: `stageCtx` (the
// stage's own context) changed by the stage unless the stage forks the main table, with the
// side tables saved above and by the stage itself, so a name in use is refused.
StageContext contextBelow(const PipelineStage &stage, const StageContext &stageCtx);

// The editor's chain: the main context starts from new lists of the input columns and
// variables, every stage's `ctx` is set, and "__MAIN_TABLE__" with the final columns is
// appended. Returns the final main context, the one outputs are checked against.
StageContext deriveStageContexts(PipelineDetail &detail, bool wide, ServicePack *servicePack);

} // namespace plenwick
