#pragma once

#include "pipeline/model/pipeline_detail.h"
#include "pipeline/model/runtime_config.h"
#include "pipeline/model/table_row.h"
#include "ui/run/run_widget.h"

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace plenwick {

class ServicePack;

// Opens the run dialog (RunWidget, objectName "run_dialog") for the built rows as a modal
// dialog that a tap outside does not close; completes when it closes, saying whether it was
// cancelled.
QCoro::Task<RunDialogEnd> openRunDialog(QWidget *context, PipelineDetail detail,
    std::shared_ptr<RuntimeConfig> config, std::vector<TableRow> rows, ServicePack &pack, bool wide,
    RunOptions options = {});

} // namespace plenwick
