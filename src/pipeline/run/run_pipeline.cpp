#include "pipeline/run/run_pipeline.h"

#include "pipeline/model/pipeline_detail.h"
#include "pipeline/model/runtime_context.h"
#include "pipeline/model/stage_reporter.h"
#include "pipeline/output/save_stage.h"
#include "pipeline/run/run_variables.h"

#include <algorithm>

namespace plenwick {

namespace {

QCoro::Task<void> saveExportsOf(const QString &table, const RuntimeContext &ctx,
    const PipelineDetail &detail, Workbooks &workbooks, const OnFile &onFile)
{
    for (const ExportConfig &output : detail.exports) {
        ctx.throwIfStopped();
        if (output.table == table)
            co_await saveStage(ctx, detail.input.keepUnmapped, output, workbooks, onFile);
    }
}

QCoro::Task<void> runStages(PageContext &context, RuntimeContext &ctx,
    const std::function<void(int)> &onStageDone, const PipelineDetail &detail,
    std::vector<StageReporter> &reporters, const OnFile &onFile, bool testMode, int stageCount)
{
    Workbooks workbooks;
    const int stagesToRun = std::clamp(stageCount, 0, int(detail.stages.size()));
    StageReporter unwatched; // for a stage the caller gave no reporter
    for (int j = 0; j < stagesToRun; ++j) {
        ctx.throwIfStopped();
        const PipelineStage &stage = detail.stages[size_t(j)];
        StageReporter &reporter = size_t(j) < reporters.size() ? reporters[size_t(j)] : unwatched;
        const RestoreTable restore = co_await stage.run(context, ctx, reporter);
        // A stage that ended its work as the stop came leaves a table nobody may save.
        ctx.throwIfStopped();

        if (!testMode && stage.saveAs && *stage.saveAs != mainTableName)
            co_await saveExportsOf(*stage.saveAs, ctx, detail, workbooks, onFile);

        // A stage test shows the tested stage's own table, its side table included.
        const bool testedStage = testMode && j == stagesToRun - 1;
        if (!testedStage)
            restore();
        if (onStageDone)
            onStageDone(j + 1);
    }
    if (testMode)
        co_return;

    co_await saveExportsOf(mainTableName, ctx, detail, workbooks, onFile);
    ctx.throwIfStopped();
    handOverWorkbooks(workbooks, onFile);
}

} // namespace

QCoro::Task<void> runPipeline(PageContext &context, RuntimeContext &ctx, PipelineDetail &detail,
    std::vector<StageReporter> &reporters, RunPipelineOptions options)
{
    ctx.variables = typeRunVariables(detail.input.variables, ctx.variables);
    try {
        co_await runStages(context, ctx, options.onStageDone, detail, reporters, options.onFile,
            options.testMode, options.stageCount);
    } catch (const RunStopped &) {
        // The user cancelled: the run ends without a word, whatever stage it was in.
    }
}

} // namespace plenwick
