/*
 * Sends the current draft as a test request and shows the outcome. A press takes a ticket from the
 * request state and starts a detached coroutine with copies of the settings and test values. The
 * coroutine brings back a reply or an error text under that ticket, and the display is redrawn
 * only if the state accepts it. Drawing is done in sync, which reads both the request state and
 * the draft.
 */
#include "ui/editor/webhook_tester.h"

#include "pipeline/fill/webhook_caller.h"
#include "ui/kit/buttons.h"
#include "ui/kit/circular_progress.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/theme.h"
#include "ui/kit/theme_metrics.h"
#include "ui/models/webhook_settings_model.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

// A caller per press, held by this frame: it outlives its request even when the page closes
// first, and a late outcome finds no tester and is dropped.
QCoro::Task<void> runWebhookTest(
    QPointer<WebhookTester> self, int ticket, WebhookConfig config, TestValues values)
{
    // The caller takes an ordered map, so the test values are copied over one by one.
    OrderedMap<Value> testValues;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        testValues.set(it.key(), it.value());
    auto caller = std::make_shared<WebhookCaller>();
    // Whether a reply came is told by this optional, not by an empty failure text, since an
    // exception's message may be empty.
    std::optional<WebhookReply> reply;
    QString failure;
    try {
        WebhookReply answer = co_await caller->call(std::move(config), std::move(testValues));
        reply = std::move(answer);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (reply)
        self->finished(ticket, *reply);
    else
        self->failed(ticket, failure);
}

WebhookTester::WebhookTester(WebhookDraftPtr draft, StageContext ctx, QWidget *parent) :
    QWidget(parent), m_draft(std::move(draft)), m_ctx(std::move(ctx))
{
    setObjectName(u"webhook_tester"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    auto *row = new QHBoxLayout;
    m_test = makeButton(u"test"_s, ButtonVariant::outlined, this);
    m_test->setObjectName(u"webhook_test"_s);
    connect(m_test, &QPushButton::clicked, this, &WebhookTester::test);
    row->addWidget(m_test);
    m_status = new QLabel(this);
    m_status->setObjectName(u"webhook_status"_s);
    row->addWidget(m_status, 1);
    m_loader = new CircularProgress(this, 24);
    m_loader->setObjectName(u"webhook_loader"_s);
    row->addWidget(m_loader);
    layout->addLayout(row);

    m_card = new QPlainTextEdit(this);
    m_card->setObjectName(u"webhook_card"_s);
    m_card->setReadOnly(true);
    m_card->setAccessibleName(u"Test result"_s);
    m_card->setStyleSheet(
        u"QPlainTextEdit { border: 1px solid %1; border-radius: %2px; padding: %3px; }"_s
            .arg(QColor::fromRgba(currentColorScheme().outline).name())
            .arg(cardRadius)
            .arg(cardPadding));
    layout->addWidget(m_card, 1);

    m_jsonPath = plainLabel({}, this);
    m_jsonPath->setObjectName(u"webhook_json_path_result"_s);
    m_jsonPath->setWordWrap(true);
    m_jsonPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_jsonPath);
    // Shows the idle state, and needs every widget above to exist.
    sync();
}

void WebhookTester::test()
{
    // Goes first because it changes the draft's shared test values, which are copied for the
    // request below.
    fillWebhookTestDefaults(*m_draft->testValues, m_ctx);
    // Started before sync, so the redraw already sees the request as loading.
    const int ticket = m_state.start();
    sync();
    // Settings and values are passed by value, so edits made while the request runs do not reach
    // it.
    startDetached(runWebhookTest(QPointer(this), ticket, m_draft->current(), *m_draft->testValues),
        showFailureOn(this));
}

void WebhookTester::reset()
{
    m_state.reset();
    sync();
}

void WebhookTester::finished(int ticket, const WebhookReply &reply)
{
    if (m_state.finish(ticket, reply))
        sync();
}

void WebhookTester::failed(int ticket, const QString &error)
{
    // Logged before the ticket is checked, so the failure of an outdated request still reaches the
    // log though it is not shown.
    qWarning().noquote() << "web hook test failed:" << error;
    if (m_state.fail(ticket, error))
        sync();
}

// An error takes precedence over a reply, and with neither the card is empty. Strip is read from
// the draft at this moment, so a sync after toggling it shows the same reply anew without another
// request.
QString WebhookTester::cardText() const
{
    if (!m_state.error().isEmpty())
        return m_state.error();
    if (!m_state.answer())
        return {};
    return webhookCardText(m_state.answer()->body, m_draft->config.strip);
}

void WebhookTester::sync()
{
    const auto &reply = m_state.answer();
    m_status->setText(
        u"Status Code: "_s + (reply ? QString::number(reply->statusCode) : QString()));
    m_loader->setVisible(m_state.loading());
    const QString text = cardText();
    // Setting the text resets the cursor, selection and scroll position, so an unchanged text is
    // left alone.
    if (m_card->toPlainText() != text)
        m_card->setPlainText(text);
    m_card->setProperty("error", !m_state.error().isEmpty());
    // A changed dynamic property does not restyle a widget by itself; setting the sheet again
    // makes Qt polish it anew.
    m_card->setStyleSheet(m_card->styleSheet());
    const bool jsonPath = m_draft->config.valueType == WebhookValueType::jsonPath;
    m_jsonPath->setVisible(jsonPath);
    // The path is evaluated only while its line is shown, against the kept reply and the draft's
    // present path. Without a reply the label stands alone.
    if (jsonPath) {
        const QString result
            = reply ? webhookJsonPathResult(m_draft->config.jsonPath, reply->body) : QString();
        m_jsonPath->setText(u"JSONPath result: "_s + result);
    }
}

} // namespace plenwick
