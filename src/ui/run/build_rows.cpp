#include "ui/run/build_rows.h"

#include "ui/kit/loader_dialog.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/run/run_dialog.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>

namespace plenwick {

namespace {

// Exceptions do not cross QtConcurrent as they are: the worker hands back the text.
// Shared, so the rows are not copied when the result is taken on the UI thread.
std::shared_ptr<BuiltRows> buildOnWorker(std::shared_ptr<ProcessorService> processor,
    PipelineDetail detail, std::shared_ptr<RuntimeConfig> config)
{
    auto result = std::make_shared<BuiltRows>();
    BuiltRows &built = *result;
    try {
        built.rows = processor->build(detail, *config);
    } catch (const std::exception &error) {
        built.failure = QString::fromUtf8(error.what());
    }
    return result;
}

// The file again after a build that gave it back, preprocessed as before; the text of the
// failure when it cannot be read again (it was moved, changed or deleted meanwhile).
QCoro::Task<std::optional<QString>> readAgain(ProcessorService &processor, LoadTableConfig config)
{
    try {
        co_await processor.reloadAfterRelease();
        processor.preprocess(config);
    } catch (const std::exception &error) {
        co_return QString::fromUtf8(error.what());
    }
    co_return std::nullopt;
}

// After the run dialog over `page` ends: a page still open (the run was cancelled, or ended
// with the wizard below it) may build again or preview the file, which the build gave back,
// so the file is read again under a loader.
QCoro::Task<void> readAgainAfterRun(QPointer<QWidget> page, QCoro::Task<RunDialogEnd> run,
    std::shared_ptr<ProcessorService> processor, std::shared_ptr<RuntimeConfig> config)
{
    co_await std::move(run);
    if (!page)
        co_return;
    std::optional<QString> failure;
    {
        LoaderGuard loader(page);
        failure = co_await readAgain(*processor, config->loadConfig);
    }
    if (failure && page)
        co_await showError(page, *failure);
}

} // namespace

QCoro::Task<BuiltRows> buildRows(std::shared_ptr<ProcessorService> processor, PipelineDetail detail,
    std::shared_ptr<RuntimeConfig> config)
{
    // The future is made before the wait: a lambda inside the awaited expression is not
    // kept safely across the suspension.
    QFuture<std::shared_ptr<BuiltRows>> future = QtConcurrent::run(
        buildOnWorker, std::move(processor), std::move(detail), std::move(config));
    const std::shared_ptr<BuiltRows> built = co_await future;
    co_return std::move(*built);
}

QCoro::Task<SaveResult> openRunWithBuiltRows(QWidget *page, RunWizard wizard)
{
    QPointer<QWidget> self(page);
    BuiltRows built;
    std::optional<QString> reloadFailure;
    // The file's memory goes as its rows are built, so the run does not hold the file and the
    // table at once. The wizard's pages may need the file again (after a failed build, or a
    // run that ends with them still open), and then read it again: only a loader that can
    // read its file again lets it go.
    const bool releasing = wizard.processor->canReloadAfterRelease();
    {
        LoaderGuard loader(page);
        if (releasing)
            wizard.processor->releaseFileOnBuild();
        built = co_await buildRows(wizard.processor, wizard.detail, wizard.config);
        if (built.failure && releasing)
            reloadFailure = co_await readAgain(*wizard.processor, wizard.config->loadConfig);
    }
    if (!self)
        co_return SaveResult::stayOpen;
    if (built.failure) {
        co_await showError(self, *built.failure);
        if (reloadFailure && self)
            co_await showError(self, *reloadFailure);
        co_return SaveResult::stayOpen;
    }
    QCoro::Task<RunDialogEnd> run = openRunDialog(
        self, wizard.detail, wizard.config, std::move(built.rows), *wizard.pack, wizard.wide);
    // The dialog runs on after this page has closed; nothing here awaits it.
    if (releasing)
        startDetached(readAgainAfterRun(self, std::move(run), wizard.processor, wizard.config),
            showFailureOn(self));
    else
        startDetached(std::move(run), showFailureOn(self));
    co_return SaveResult::close;
}

} // namespace plenwick
