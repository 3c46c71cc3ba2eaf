/*
 * Puts a settings tab and a test tab over one shared draft, so the test works on edits that are
 * not saved yet. Save passes the draft's current config to the callback and closes the page. Each
 * tab change goes through tabChanged(), which switches the stack and refreshes what the other tab
 * may have left stale.
 */
#include "ui/editor/webhook.h"

#include "ui/editor/column_page_frame.h"
#include "ui/editor/webhook_settings.h"
#include "ui/editor/webhook_tester.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/tab_controller.h"

#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

Webhook::Webhook(WebhookConfig config, StageContext ctx, WebhookSave onSave, QWidget *parent) :
    QWidget(parent), m_draft(std::make_shared<WebhookDraft>(std::move(config))),
    m_onSave(std::move(onSave))
{
    setObjectName(u"webhook_page"_s);
    m_tabs = new TabController(2, this);
    m_stack = new QStackedWidget;
    m_settings = new WebhookSettings(m_draft, ctx);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"webhook_settings_scroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_settings);
    // The order of the two stack pages must match the tab titles below, since tabChanged() uses
    // the tab index as the stack index.
    m_stack->addWidget(scroll);
    m_tester = new WebhookTester(m_draft, ctx);
    m_stack->addWidget(m_tester);

    const QPointer self(this);
    const WebhookDraftPtr draft = m_draft;
    const WebhookSave save = m_onSave;
    ScaffoldOptions options = columnPageFrame(ctx.wide, { u"Config"_s, u"Test"_s }, m_stack, m_tabs,
        [draft, save](QWidget *) -> QCoro::Task<SaveResult> {
            if (save)
                save(draft->current());
            co_return SaveResult::close;
        });
    m_scaffold = new AdaptiveScaffold(std::move(options));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scaffold);
    connect(m_tabs, &TabController::indexChanged, this, &Webhook::tabChanged);
}

void Webhook::tabChanged(int index)
{
    m_stack->setCurrentIndex(index);
    // The reply belongs to one visit of the tab.
    m_tester->reset();
    // Only the settings need a re-sync on return, to show the draft as it now stands.
    if (ColumnPageTab(index) == ColumnPageTab::setup)
        m_settings->sync();
}

} // namespace plenwick
