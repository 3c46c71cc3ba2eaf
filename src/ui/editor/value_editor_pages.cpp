#include "ui/editor/value_editor_pages.h"

#include "ui/editor/webhook.h"
#include "ui/kit/adaptive_bottom_sheet.h"
#include "ui/kit/push_widget.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// Until a filler has its page: a note, and Save keeps the settings as they are.
template <typename Config>
QCoro::Task<void> standInPage(QWidget *context, bool wide, const QString &what, Config config,
    std::function<void(const Config &)> onSave)
{
    const SheetBuilder builder = [what](QWidget *, const Refresh &) -> QWidget * {
        auto *note = new QLabel(u"The %1 editor will be here."_s.arg(what));
        note->setObjectName(u"value_page_stand_in"_s);
        note->setWordWrap(true);
        note->setMargin(20);
        return note;
    };
    SheetOptions options;
    options.width = 450;
    options.onSave = [config, onSave](QWidget *, const Refresh &) -> QCoro::Task<SaveResult> {
        onSave(config);
        co_return SaveResult::close;
    };
    co_await showAdaptiveBottomSheet(builder, context, wide, std::move(options));
}

} // namespace

QCoro::Task<void> openWebhookPage(
    QWidget *context, StageContext ctx, WebhookConfig config, WebhookSave onSave)
{
    const bool wide = ctx.wide;
    auto *page = new Webhook(std::move(config), std::move(ctx), std::move(onSave));
    co_await pushWidget(context, wide, page);
}

QCoro::Task<void> openPromptPage(
    QWidget *context, StageContext ctx, AutofillConfig config, AutofillSave onSave)
{
    co_await standInPage<AutofillConfig>(
        context, ctx.wide, u"AI text"_s, std::move(config), std::move(onSave));
}

QCoro::Task<void> openImagenPage(
    QWidget *context, StageContext ctx, ImagenConfig config, ImagenSave onSave)
{
    co_await standInPage<ImagenConfig>(
        context, ctx.wide, u"AI image"_s, std::move(config), std::move(onSave));
}

} // namespace plenwick
