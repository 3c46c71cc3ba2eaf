/*
 * Opens each filler's editor as a page and suspends until pushWidget finishes; the config and the
 * save callback are moved into the page, so the caller's own config is left alone.
 */
#include "ui/editor/value_editor_pages.h"

#include "ui/editor/imagen_input.h"
#include "ui/editor/prompt_input.h"
#include "ui/editor/webhook.h"
#include "ui/kit/push_widget.h"

namespace plenwick {

QCoro::Task<void> openWebhookPage(
    QWidget *context, StageContext ctx, WebhookConfig config, WebhookSave onSave)
{
    // Read before the next line moves `ctx` into the page; the same order matters in the two
    // functions below.
    const bool wide = ctx.wide;
    auto *page = new Webhook(std::move(config), std::move(ctx), std::move(onSave));
    co_await pushWidget(context, wide, page);
}

QCoro::Task<void> openPromptPage(
    QWidget *context, StageContext ctx, AutofillConfig config, AutofillSave onSave)
{
    const bool wide = ctx.wide;
    auto *page = new PromptInput(std::move(config), std::move(onSave), std::move(ctx));
    co_await pushWidget(context, wide, page);
}

QCoro::Task<void> openImagenPage(
    QWidget *context, StageContext ctx, ImagenConfig config, ImagenSave onSave)
{
    const bool wide = ctx.wide;
    auto *page = new ImagenInput(std::move(config), std::move(onSave), std::move(ctx));
    co_await pushWidget(context, wide, page);
}

} // namespace plenwick
