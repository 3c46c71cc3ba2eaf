#pragma once

#include "pipeline/fill/webhook_reply.h"
#include "pipeline/model/stage_context.h"
#include "ui/models/latest_request.h"
#include "ui/models/webhook_draft.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace plenwick {

class CircularProgress;

// The "Test" tab of the web-hook page (objectName "webhook_tester"): "test" ("webhook_test")
// and "Status Code: " ("webhook_status"), the read-only card ("webhook_card") with the
// reply, or the failure's text while `error` is set, and for a JSONPath value its line
// ("webhook_json_path_result"). Each press sends the draft as it is now through a caller of
// its own; only the newest press's outcome is shown.
class WebhookTester : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading)
    Q_PROPERTY(QString error READ error)
public:
    WebhookTester(WebhookDraftPtr draft, StageContext ctx, QWidget *parent = nullptr);

    // Sends one test request.
    void test();
    // Forgets the reply (the tab was left) and drops what is still on its way.
    void reset();
    void sync();

    bool loading() const { return m_state.loading(); }
    QString error() const { return m_state.error(); }
    QString cardText() const;

private:
    friend QCoro::Task<void> runWebhookTest(
        QPointer<WebhookTester> self, int ticket, WebhookConfig config, TestValues values);
    void finished(int ticket, const WebhookReply &reply);
    void failed(int ticket, const QString &error);

    WebhookDraftPtr m_draft;
    StageContext m_ctx;
    LatestRequest<WebhookReply> m_state;
    QPushButton *m_test = nullptr;
    QLabel *m_status = nullptr;
    CircularProgress *m_loader = nullptr;
    QPlainTextEdit *m_card = nullptr;
    QLabel *m_jsonPath = nullptr;
};

} // namespace plenwick
