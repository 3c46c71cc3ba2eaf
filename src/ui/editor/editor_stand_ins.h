#pragma once

#include "pipeline/model/pipeline_detail.h"
#include "pipeline/model/pipeline_stage.h"
#include "pipeline/model/stage_context.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <memory>

namespace plenwick {

// The parts of the editor that later work fills in, each behind one function.

// The Stages tab's contents.
QWidget *makeStagesTab(const std::shared_ptr<PipelineDetail> &detail, bool wide);

using StageSave = std::function<QCoro::Task<void>(QWidget *context, PipelineStage stage)>;

// The settings page of a new stage (`ctx` is the main context, so a save-as name clashes
// with every table); its save awaits onSave.
QCoro::Task<void> openStageSettings(
    QWidget *context, bool wide, const StageContext &ctx, StageSave onSave);

} // namespace plenwick
