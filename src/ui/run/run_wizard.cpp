/*
 * Stores a run's settings through the shared pipeline service and turns the outcome, including a
 * shown error, into one yes or no for the calling page.
 */
#include "ui/run/run_wizard.h"

#include "pipeline/services/pipeline_service.h"
#include "pipeline/services/service_pack.h"
#include "ui/kit/loader_dialog.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/models/empty_loader_model.h"

#include <QPointer>
#include <exception>
#include <optional>

namespace plenwick {

// The wizard is held by reference across suspensions, so the caller must keep it alive until the
// task ends. A run that saves no settings counts as success.
QCoro::Task<bool> storeRunSettings(QWidget *page, const RunWizard &wizard)
{
    if (!savesRunSettings(*wizard.config))
        co_return true;
    QPointer<QWidget> guard(page);
    NavigatorPageContext context(page, signInFactory(*wizard.pack));
    const auto store = wizard.pack->sharedPipelineService();
    // Carries the error text out of the catch block, where co_await is not allowed.
    std::optional<QString> failure;
    try {
        LoaderGuard loader(page);
        co_await store->upsetRuntime(context, wizard.detail.id, *wizard.config);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!failure)
        co_return true;
    // An empty text follows the store's own error dialog.
    if (guard && !failure->isEmpty())
        co_await showError(guard, *failure);
    co_return false;
}

} // namespace plenwick
