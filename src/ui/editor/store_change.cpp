/*
 * Applies an edit to the pipeline document in memory and sends the whole document through the
 * update queue, showing a failure as text. storeUnsaved() reuses the same path without an edit,
 * for a document whose last store failed or is still under way.
 */
#include "ui/editor/store_change.h"

#include "pipeline/services/pipeline_update_queue.h"
#include "pipeline/services/service_pack.h"
#include "ui/kit/loader_dialog.h"
#include "ui/kit/navigator_page_context.h"

#include <QApplication>
#include <QPointer>
#include <optional>

namespace plenwick {

QCoro::Task<void> storeChange(QWidget *context, ServicePack &servicePack,
    std::shared_ptr<PipelineDetail> detail, std::function<void()> change, StoreFlow flow)
{
    QPointer page(context);
    if (flow.clearFocus) {
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
    }
    // Held in this frame until the queue has stored the document; a refused token opens
    // the sign-in page, as on every other page that stores.
    const std::shared_ptr<NavigatorPageContext> pageContext = pageContextFor(context, servicePack);
    // Kept outside the try block because C++ allows no co_await in a catch handler. The scope
    // below also removes the loader before the error is shown.
    std::optional<QString> failure;
    {
        std::optional<LoaderGuard> loader;
        if (flow.loader)
            loader.emplace(context);
        // Runs before the queue gets the document, so the update includes it.
        if (change)
            change();
        try {
            co_await servicePack.updateQueue().update(*pageContext, *detail);
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
    }
    if (failure && !failure->isEmpty() && page)
        co_await showError(page, *failure);
}

QCoro::Task<void> storeUnsaved(QWidget *context, ServicePack &servicePack,
    std::shared_ptr<PipelineDetail> detail, StoreFlow flow)
{
    const PipelineUpdateQueue &queue = servicePack.updateQueue();
    // The null test comes first because the queue is asked by the document's id.
    if (!detail || !(queue.unsaved(detail->id) || queue.busy(detail->id)))
        co_return;
    co_await storeChange(context, servicePack, std::move(detail), {}, flow);
}

} // namespace plenwick
