#pragma once

#include "pipeline/model/export_config.h"
#include "pipeline/model/pipeline_detail.h"
#include "pipeline/model/pipeline_stage.h"
#include "pipeline/model/stage_context.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <memory>

namespace plenwick {

// The parts of the editor that later work fills in, each behind one function.

// The Output tab's content.
QWidget *makeOutputTab(const std::shared_ptr<PipelineDetail> &detail, bool wide);

using ExportSave = std::function<QCoro::Task<void>(QWidget *context, ExportConfig output)>;

// The settings page of a new output; its save awaits onSave.
QCoro::Task<void> openExportSettings(
    QWidget *context, bool wide, const StageContext &ctx, ExportSave onSave);

} // namespace plenwick
