#pragma once

#include "pipeline/io/processor_service.h"
#include "pipeline/model/pipeline_detail.h"
#include "pipeline/model/runtime_config.h"
#include "pipeline/model/table_row.h"
#include "ui/kit/form_save.h"
#include "ui/run/run_wizard.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace plenwick {

// The rows of a run, or the text of the failure that stopped the build.
struct BuiltRows {
    std::vector<TableRow> rows;
    std::optional<QString> failure;
};

// Builds the run's rows on a worker: a million blank rows take far longer than a frame.
// The caller keeps the loader open meanwhile, so nothing edits the settings while the
// worker reads them; both are held until it is done.
QCoro::Task<BuiltRows> buildRows(std::shared_ptr<ProcessorService> processor, PipelineDetail detail,
    std::shared_ptr<RuntimeConfig> config);

// The last step of a wizard page's "Next": builds the rows under a loader, then opens the run
// dialog over page without waiting for it (the page stays below until the run is done). A
// failed build is shown and the page stays open. A CSV file's memory goes as its rows are
// built; the file is read again after a failed build and when the run dialog ends with the
// page still open.
QCoro::Task<SaveResult> openRunWithBuiltRows(QWidget *page, RunWizard wizard);

} // namespace plenwick
