#include "ui/run/run_dialog.h"

#include "ui/kit/navigator.h"

namespace plenwick {

QCoro::Task<RunDialogEnd> openRunDialog(QWidget *context, PipelineDetail detail,
    std::shared_ptr<RuntimeConfig> config, std::vector<TableRow> rows, ServicePack &pack, bool wide,
    std::optional<int> stopAt, bool testMode, OnRunContext onContext)
{
    Navigator *navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        co_return RunDialogEnd::closed;
    RouteOptions options;
    options.kind = RouteKind::dialog;
    options.dismissible = false;
    const QVariant closed = co_await navigator->push(
        new RunWidget(std::move(detail), std::move(config), std::move(rows), pack, wide, stopAt,
            testMode, std::move(onContext)),
        options);
    const bool cancelled = closed.metaType() == QMetaType::fromType<RunDialogEnd>()
        && closed.value<RunDialogEnd>() == RunDialogEnd::cancelled;
    co_return cancelled ? RunDialogEnd::cancelled : RunDialogEnd::closed;
}

} // namespace plenwick
