#pragma once

#include "pipeline/output/file_saver.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <vector>

namespace plenwick {

class PageContext;
class RuntimeContext;
class StageReporter;
struct PipelineDetail;

// What a run reports as it goes, and how far it goes.
struct RunPipelineOptions {
    // After each stage, with the number of stages run so far.
    std::function<void(int)> onStageDone;
    // Every output file, as below.
    OnFile onFile;
    bool testMode = false;
    // How many of the stages run, from the first.
    int stageCount = 0;
};

// Runs `detail` over the table of `ctx`:
// 1. the variables are typed (typeRunVariables) and replace `ctx.variables`;
// 2. the first `stageCount` stages run in order, each with `reporters[j]`; after a stage
//    with a side table ("saveAs" other than "__MAIN_TABLE__") its exports are written from
//    the table the stage left, then the main table is restored; `onStageDone(j + 1)`;
// 3. the exports of "__MAIN_TABLE__" are written, then the run's XLSX workbooks are handed
//    over, in the order they were created.
// Every output file reaches `onFile` as a FileSaver: CSV and JSON files as their export is
// written, workbooks at the end (XLSX rows of every export, side tables included, collect in
// workbooks that live for this call).
// A run asked to stop (`ctx.requestStop()`) ends quietly: a stage stops where it next reports,
// yields or sends a request (RunStopped), a web-hook request in flight is aborted and its pause
// cut short, AI requests in flight are awaited, and nothing more is written or handed over.
// In test mode nothing is written and the last stage that runs is not restored, so `ctx` holds
// the tested stage's result. Any failure stops the run and reaches the caller; files already
// handed over stay handed over. A stage that passes a run limit (RunLimitError) fails as a
// RunError whose text starts with the stage's number and name: 'Stage 2 "Expand": ...'. The caller
// keeps every argument alive until the task completes.
QCoro::Task<void> runPipeline(PageContext &context, RuntimeContext &ctx, PipelineDetail &detail,
    std::vector<StageReporter> &reporters, RunPipelineOptions options);

} // namespace plenwick
