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
    {
        LoaderGuard loader(page);
        built = co_await buildRows(wizard.processor, wizard.detail, wizard.config);
    }
    if (!self)
        co_return SaveResult::stayOpen;
    if (built.failure) {
        co_await showError(self, *built.failure);
        co_return SaveResult::stayOpen;
    }
    openRunDialog(
        self, wizard.detail, wizard.config, std::move(built.rows), *wizard.pack, wizard.wide);
    co_return SaveResult::close;
}

} // namespace plenwick
