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
        if (output.table == table)
            co_await saveStage(ctx, detail.input.keepUnmapped, output, workbooks, onFile);
    }
}

} // namespace

QCoro::Task<void> runPipeline(PageContext &context, RuntimeContext &ctx,
    std::function<void(int)> onStageDone, PipelineDetail &detail,
    std::vector<StageReporter> &reporters, OnFile onFile, bool testMode, int stageCount)
{
    Workbooks workbooks;
    ctx.variables = typeRunVariables(detail.input.variables, ctx.variables);

    const int stagesToRun = std::clamp(stageCount, 0, int(detail.stages.size()));
    StageReporter unwatched; // for a stage the caller gave no reporter
    for (int j = 0; j < stagesToRun; ++j) {
        if (ctx.stopRequested)
            co_return;
        const PipelineStage &stage = detail.stages[size_t(j)];
        StageReporter &reporter = size_t(j) < reporters.size() ? reporters[size_t(j)] : unwatched;
        const RestoreTable restore = co_await stage.run(context, ctx, reporter);

        if (!testMode && stage.saveAs && *stage.saveAs != mainTableName)
            co_await saveExportsOf(*stage.saveAs, ctx, detail, workbooks, onFile);

        // A stage test shows the tested stage's own table, its side table included.
        const bool testedStage = testMode && j == stagesToRun - 1;
        if (!testedStage)
            restore();
        if (onStageDone)
            onStageDone(j + 1);
    }
    if (testMode || ctx.stopRequested)
        co_return;

    co_await saveExportsOf(mainTableName, ctx, detail, workbooks, onFile);
    handOverWorkbooks(workbooks, onFile);
}

} // namespace plenwick
