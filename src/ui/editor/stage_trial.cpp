/*
 * Runs a stage test from picking a file to showing the resulting table. pickTestFile() makes fresh
 * settings and passes the picked table to runTestSteps(), which shows the loader pages and hands a
 * StageTrial to the caller's callback. StageTrial::run() then builds rows from it, runs them in
 * the dialog and returns rows with headers, which showTestResult() can display. The settings
 * object is shared along the way, and its testReady flag tells whether the steps were finished.
 */
#include "ui/editor/stage_trial.h"

#include "pipeline/io/empty_processor.h"
#include "pipeline/services/service_pack.h"
#include "ui/kit/loader_dialog.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/push_widget.h"
#include "ui/run/build_rows.h"
#include "ui/run/empty_loader.h"
#include "ui/run/file_loader.h"
#include "ui/run/result_table.h"
#include "ui/run/run_dialog.h"
#include "ui/run/run_picker.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// Gives one header per column id, in the order of columnIds(). An id without an entry or a column
// is used as its own header, so the headers stay aligned with the cells.
QStringList headersOf(const RuntimeContext &ctx)
{
    QStringList headers;
    for (const QString &id : ctx.columnIds()) {
        const ColumnEntry *entry = ctx.columnMap.find(id);
        headers.append(entry && entry->column ? entry->column->name : id);
    }
    return headers;
}

} // namespace

QCoro::Task<StageTrialOutcome> StageTrial::run(std::shared_ptr<StageTrial> testCtx,
    QWidget *context, StageContext stageCtx, int stageIndex, PipelineDetail detail)
{
    // The widget may be destroyed while the coroutine is suspended, so it is followed weakly and
    // tested after the build.
    QPointer<QWidget> page(context);
    StageTrialOutcome outcome;
    BuiltRows built;
    {
        // The inner scope takes the loader down before an error or the run dialog appears.
        LoaderGuard loader(context);
        built = co_await buildRows(testCtx->processor, detail, testCtx->config);
    }
    if (!page)
        co_return outcome;
    if (built.failure) {
        co_await showError(page, *built.failure);
        co_return outcome;
    }
    outcome.built = true;
    // Drops the context of an earlier test, so the null check after the dialog can't take it for
    // this run's.
    testCtx->rctx.reset();
    const RunOptions trialRun {
        .stopAt = stageIndex,
        .testMode = true,
        .onContext
        = [testCtx](std::shared_ptr<RuntimeContext> rctx) { testCtx->rctx = std::move(rctx); },
    };
    const RunDialogEnd closed = co_await openRunDialog(page, detail, testCtx->config,
        std::move(built.rows), *stageCtx.servicePack, stageCtx.wide, trialRun);
    if (closed == RunDialogEnd::cancelled || !testCtx->rctx)
        co_return outcome;
    outcome.headers = headersOf(*testCtx->rctx);
    // The move leaves the run context with its columns but without its rows.
    outcome.rows = std::make_shared<std::vector<TableRow>>(std::move(testCtx->rctx->rows));
    co_return outcome;
}

QCoro::Task<void> pickTestFile(
    QWidget *context, PipelineDetail detail, StageContext stageCtx, OnTrialReady onReady)
{
    auto config = std::make_shared<RuntimeConfig>();
    config->loadConfig = LoadTableConfig {
        .skipRows = 0, .skipColumns = 0, .includeHeader = true, .rowCount = 100
    };
    // The steps go on over the page that asked: the picker's sheet is gone by then.
    QPointer<QWidget> page(context);
    const OnPicked onPicked = [page, detail, stageCtx, config, onReady](QWidget *picked,
                                  QString name, std::shared_ptr<ProcessorService> processor) {
        // Falls back to the picker's widget when the asking page is gone.
        QWidget *over = page ? page.data() : picked;
        return runTestSteps(over, name, detail, processor, config, stageCtx, onReady);
    };
    co_await selectRun(
        context, *stageCtx.servicePack, { .wide = stageCtx.wide, .allowEmpty = true }, onPicked);
}

QCoro::Task<void> runTestSteps(QWidget *context, QString fileName, PipelineDetail detail,
    std::shared_ptr<ProcessorService> processor, std::shared_ptr<RuntimeConfig> config,
    StageContext stageCtx, OnTrialReady onReady)
{
    QPointer<QWidget> page(context);
    config->isTest = true;
    // Cleared before the pages open, so leaving them early reads as not ready below.
    config->testReady = false;
    RunWizard wizard {
        .detail = detail,
        .config = config,
        .processor = processor,
        .pack = stageCtx.servicePack,
        .wide = stageCtx.wide,
    };
    QWidget *first = nullptr;
    if (dynamic_cast<EmptyProcessorService *>(processor.get()))
        first = new EmptyLoader(wizard);
    else
        first = new FileLoader(wizard);
    co_await pushWidget(context, stageCtx.wide, first);
    if (!page || !config->testReady)
        co_return;
    // The run context is left null here; StageTrial::run() sets it through onContext.
    StageTrial ready { .config = config, .processor = processor, .fileName = fileName };
    co_await onReady(page, std::move(ready));
}

QCoro::Task<void> showTestResult(
    QWidget *context, std::shared_ptr<std::vector<TableRow>> rows, QStringList headers, bool wide)
{
    // The grid lives in this coroutine's frame, so it lasts until show() has completed.
    TableGrid grid(std::move(rows), std::move(headers), wide);
    co_await grid.show(context);
}

} // namespace plenwick
