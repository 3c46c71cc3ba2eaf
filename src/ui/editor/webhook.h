#pragma once

#include "pipeline/model/stage_context.h"
#include "pipeline/model/webhook_config.h"
#include "ui/models/webhook_draft.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>

class QStackedWidget;

namespace plenwick {

class AdaptiveScaffold;
class TabController;
class WebhookSettings;
class WebhookTester;

using WebhookSave = std::function<void(const WebhookConfig &config)>;

// The web-hook page (objectName "webhook_page"): "Config" and "Test" tabs over one draft of
// the config. Save hands the draft, its body in stored form, to onSave; Cancel drops it.
class Webhook : public QWidget {
    Q_OBJECT
public:
    Webhook(WebhookConfig config, StageContext ctx, WebhookSave onSave, QWidget *parent = nullptr);

    WebhookDraft &draft() const { return *m_draft; }
    AdaptiveScaffold *scaffold() const { return m_scaffold; }
    WebhookSettings *settings() const { return m_settings; }
    WebhookTester *tester() const { return m_tester; }

private:
    void tabChanged(int index);

    WebhookDraftPtr m_draft;
    WebhookSave m_onSave;
    TabController *m_tabs = nullptr;
    QStackedWidget *m_stack = nullptr;
    AdaptiveScaffold *m_scaffold = nullptr;
    WebhookSettings *m_settings = nullptr;
    WebhookTester *m_tester = nullptr;
};

} // namespace plenwick
