#include "pipeline/run/run_pipeline.h"

#include "pipeline/contracts/run_error.h"
#include "pipeline/model/pipeline_detail.h"
#include "pipeline/model/runtime_context.h"
#include "pipeline/model/stage_reporter.h"
#include "pipeline/output/save_stage.h"
#include "pipeline/run/run_variables.h"

#include <algorithm>

namespace plenwick {

using namespace Qt::StringLiterals;

namespace {

// How a limit's error names its stage: its number as the run dialog shows it, and its name,
// cut short so that the error stays a short text whatever the document holds.
QString stageLabel(int index, const QString &name)
{
    constexpr qsizetype shownName = 40;
    QString shown = name;
    if (shown.size() > shownName) {
        shown.truncate(shown.at(shownName - 1).isHighSurrogate() ? shownName - 1 : shownName);
        shown += QChar(0x2026); // an ellipsis
    }
    return u"Stage %1 \"%2\""_s.arg(index + 1).arg(shown);
}

QCoro::Task<RestoreTable> runStage(const PipelineStage &stage, int index, PageContext &context,
    RuntimeContext &ctx, StageReporter &reporter)
{
    try {
        co_return co_await stage.run(context, ctx, reporter);
    } catch (const RunLimitError &error) {
        throw RunError(stageLabel(index, stage.name) + u": "_s + error.message());
    }
}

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
        const RestoreTable restore = co_await runStage(stage, j, context, ctx, reporter);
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
