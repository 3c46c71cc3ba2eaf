#pragma once

#include "pipeline/model/autofill_config.h"
#include "pipeline/model/imagen_config.h"
#include "pipeline/model/stage_context.h"
#include "pipeline/model/webhook_config.h"
#include "ui/editor/imagen_input.h"
#include "ui/editor/prompt_input.h"
#include "ui/editor/webhook.h"

#include <QCoro/QCoroTask>
#include <functional>

class QWidget;

namespace plenwick {

// The pages a column's value editor opens for its fillers. Each edits its own copy and hands
// it to onSave; Cancel drops it. Each completes when its page closes.

QCoro::Task<void> openWebhookPage(
    QWidget *context, StageContext ctx, WebhookConfig config, WebhookSave onSave);
QCoro::Task<void> openPromptPage(
    QWidget *context, StageContext ctx, AutofillConfig config, AutofillSave onSave);
QCoro::Task<void> openImagenPage(
    QWidget *context, StageContext ctx, ImagenConfig config, ImagenSave onSave);

} // namespace plenwick
