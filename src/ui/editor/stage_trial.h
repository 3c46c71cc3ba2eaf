#pragma once

#include "pipeline/io/processor_service.h"
#include "pipeline/model/pipeline_detail.h"
#include "pipeline/model/runtime_config.h"
#include "pipeline/model/runtime_context.h"
#include "pipeline/model/stage_context.h"
#include "pipeline/model/table_row.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace plenwick {

// What a stage test ended with.
struct StageTrialOutcome {
    // False when the rows could not be built (the failure has been shown).
    bool built = false;
    // Set only after a finished run: the run's table, its headers the run context's column
    // names in cell-index order. A cancelled run dialog leaves it none, since its rows would
    // be the untested input or a half-run table.
    // Shared rather than copied: a test may leave 100,000 rows of hundreds of cells.
    std::shared_ptr<std::vector<TableRow>> rows;
    QStringList headers;
};

// The file the Stages tab tests stages on, kept by the editor until the Stages tab is left
// or the banner's delete button is pressed. Every test builds new rows from it.
struct StageTrial {
    std::shared_ptr<RuntimeConfig> config; // the wizard's settings, shared with its pages
    std::shared_ptr<ProcessorService> processor;
    QString fileName; // as picked; "Empty" for an empty table
    // The last test's run context, set by the dialog; its rows move to the test's outcome.
    std::shared_ptr<RuntimeContext> rctx;

    // Builds the rows, runs the stages up to `stageIndex` in the run dialog in test mode
    // and completes when it closes. `testCtx` receives the run context.
    static QCoro::Task<StageTrialOutcome> run(std::shared_ptr<StageTrial> testCtx, QWidget *context,
        StageContext stageCtx, int stageIndex, PipelineDetail detail);
};

// Receives the test context once its settings steps finished; `context` is where the test
// goes on.
using OnTrialReady = std::function<QCoro::Task<void>(QWidget *context, StageTrial testCtx)>;

// Asks for a test file ("Empty Table" offered) and its settings in test mode, with settings
// of their own (header row on, 100 rows, nothing skipped; the stored ones are neither read
// nor written), then awaits onReady. Leaving the steps ends it silently.
QCoro::Task<void> pickTestFile(
    QWidget *context, PipelineDetail detail, StageContext stageCtx, OnTrialReady onReady);

// The second half of pickTestFile once a table has loaded: the empty-table or file loader
// (and the steps after it) in test mode, then onReady when they marked the settings ready.
QCoro::Task<void> runTestSteps(QWidget *context, QString fileName, PipelineDetail detail,
    std::shared_ptr<ProcessorService> processor, std::shared_ptr<RuntimeConfig> config,
    StageContext stageCtx, OnTrialReady onReady);

// The result table of a finished test.
QCoro::Task<void> showTestResult(
    QWidget *context, std::shared_ptr<std::vector<TableRow>> rows, QStringList headers, bool wide);

} // namespace plenwick
