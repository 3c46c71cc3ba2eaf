/*
 * Lets the user set temperature and output length and try the prompt against the AI service. The
 * sliders write straight into the shared config, and sync redraws the labels and the result card
 * from it. A run goes from the button to the detached runPromptTrial, which takes the prompt from
 * the state, waits for the service, stores the outcome in the state and calls finished on the tab
 * if it still exists.
 */
#include "ui/editor/prompt_trial.h"

#include "pipeline/services/global_ai_service.h"
#include "pipeline/services/service_pack.h"
#include "ui/editor/ai_trial_dialogs.h"
#include "ui/editor/trial_result_heading.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/theme.h"
#include "ui/kit/theme_metrics.h"
#include "ui/models/webhook_settings_model.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr SliderSteps tokenSteps { 50, 2000, 50 };

} // namespace

// Held by this frame, not the tab: the request outlives a page closed under it, and its
// outcome then finds no tab and is dropped.
QCoro::Task<void> runPromptTrial(QPointer<PromptTrial> self,
    std::shared_ptr<PromptInputState> state, StageContext ctx, PromptTrial::OnLoading onLoading)
{
    onLoading(true);
    QString failure;
    std::optional<FillOutput> reply;
    std::shared_ptr<NavigatorPageContext> page;
    try {
        // A missing pack and a missing service both end in the throw below, so they are reported
        // in the card just like a failed request. Past that check the pack is known to be
        // non-null, which the dereference for the page context relies on.
        GlobalAiService *service = ctx.servicePack ? ctx.servicePack->aiService() : nullptr;
        if (!service)
            throw std::runtime_error("The AI service is not available.");
        FillInput input;
        Prompt prompt;
        prompt.text = state->testPrompt();
        input.inputs.push_back(std::move(prompt));
        input.temperature = state->config.temperature;
        input.maxOutputTokens = state->config.maxOutputTokens;
        page = pageContextFor(self, *ctx.servicePack);
        FillOutput output = co_await service->autofill(*page, std::move(input));
        reply = std::move(output);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
        qWarning().noquote() << "AI text test failed:" << failure;
    }
    // Cleared before the check on the tab because the state is shared and can outlive it;
    // returning first would leave the flag set.
    state->loading = false;
    if (!self)
        co_return;
    onLoading(false);
    // No reply means an exception was caught. Its message takes the place of the result text, with
    // a token count of 0.
    if (!reply) {
        state->trialResult = TrialResult { failure, 0 };
        self->finished(failure);
        co_return;
    }
    // Running out of tokens is shown in a dialog, and the previous trial result stays in the card.
    if (reply->notEnoughToken) {
        QWidget *context = self;
        co_await showAiTrialError(context, AiTrialError::notEnoughToken);
        co_return;
    }
    // first() needs a non-empty list, so a reply without results shows as an empty card.
    state->trialResult.message = reply->results.isEmpty() ? QString() : reply->results.first();
    state->trialResult.tokens = reply->tokens;
    if (self)
        self->finished({});
}

PromptTrial::PromptTrial(std::shared_ptr<PromptInputState> state, StageContext ctx,
    OnLoading onLoading, QWidget *parent) :
    QWidget(parent),
    m_state(std::move(state)), m_ctx(std::move(ctx)), m_onLoading(std::move(onLoading))
{
    setObjectName(u"prompt_config_test"_s);
    m_loggedIn = m_ctx.servicePack && m_ctx.servicePack->loggedIn();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(8);

    m_temperatureText = new QLabel(this);
    m_temperatureText->setObjectName(u"prompt_temperature_text"_s);
    layout->addWidget(m_temperatureText);
    m_temperature = new QSlider(Qt::Horizontal, this);
    m_temperature->setObjectName(u"prompt_temperature"_s);
    m_temperature->setAccessibleName(u"Creativity"_s);
    // The slider counts positions, not temperatures: temperaturePosition and temperatureAt convert
    // between the two, and the position of 1.0 is the upper end.
    m_temperature->setRange(0, temperaturePosition(1.0));
    m_temperature->setPageStep(1);
    // Set before valueChanged is connected. Otherwise opening the tab could replace a stored
    // temperature that lies between two steps with the nearest step.
    m_temperature->setValue(temperaturePosition(m_state->config.temperature));
    connect(m_temperature, &QSlider::valueChanged, this, [this](int position) {
        m_state->config.temperature = temperatureAt(position);
        sync();
    });
    layout->addWidget(m_temperature);

    m_tokensText = new QLabel(this);
    m_tokensText->setObjectName(u"prompt_max_tokens_text"_s);
    layout->addWidget(m_tokensText);
    m_tokens = new QSlider(Qt::Horizontal, this);
    m_tokens->setObjectName(u"prompt_max_tokens"_s);
    m_tokens->setAccessibleName(u"Max output tokens"_s);
    m_tokens->setRange(0, tokenSteps.positions());
    m_tokens->setPageStep(1);
    // Also set before its connection, so the stored token limit changes only when the slider is
    // moved.
    m_tokens->setValue(tokenSteps.positionOf(m_state->config.maxOutputTokens));
    connect(m_tokens, &QSlider::valueChanged, this, [this](int position) {
        m_state->config.maxOutputTokens = tokenSteps.valueAt(position);
        sync();
    });
    layout->addWidget(m_tokens);

    QPushButton *runButton = addTrialResultHeading(layout, u"prompt_test_run"_s, this);
    connect(runButton, &QPushButton::clicked, this, &PromptTrial::run);

    m_card = new QPlainTextEdit(this);
    m_card->setObjectName(u"prompt_test_card"_s);
    m_card->setReadOnly(true);
    m_card->setAccessibleName(u"Test result"_s);
    layout->addWidget(m_card, 1);

    m_used = new QLabel(this);
    m_used->setObjectName(u"prompt_test_tokens"_s);
    m_used->setAlignment(Qt::AlignRight);
    layout->addWidget(m_used);
    sync();
}

// A signed-out user gets a dialog and no request. The login state was read when the tab was built,
// so a later sign-in does not count here.
void PromptTrial::run()
{
    if (!m_loggedIn) {
        startDetached(showAiTrialError(this, AiTrialError::signedOut), showFailureOn(this));
        return;
    }
    m_state->loading = true;
    startDetached(runPromptTrial(QPointer(this), m_state, m_ctx, m_onLoading), showFailureOn(this));
}

// An empty error marks success and clears the one left by an earlier run.
void PromptTrial::finished(const QString &error)
{
    m_error = error;
    sync();
}

void PromptTrial::sync()
{
    const AutofillConfig &config = m_state->config;
    // A stored value off the slider's steps shows as stored until the slider moves.
    m_temperatureText->setText(u"Creativaty: "_s + temperatureText(config.temperature));
    m_tokensText->setText(u"Max output tokens: "_s + QString::number(config.maxOutputTokens));
    const QString message = m_state->trialResult.message;
    // Setting the text resets scroll position and selection, and sync runs on slider moves too, so
    // an unchanged result is left alone.
    if (m_card->toPlainText() != message)
        m_card->setPlainText(message);
    const ColorScheme &scheme = currentColorScheme();
    // The two-argument arg call fills %1 and %2 together, then the single ones fill %3 and %4, so
    // the order of these calls matters, not the order in the string.
    m_card->setStyleSheet(
        u"QPlainTextEdit { border: 1px solid %1; border-radius: %3px; padding: %4px; "
        "color: %2; }"_s
            .arg(QColor::fromRgba(scheme.outline).name(),
                QColor::fromRgba(hasError() ? scheme.error : scheme.onSurface).name())
            .arg(cardRadius)
            .arg(cardPadding));
    m_card->setProperty("error", hasError());
    m_used->setText(
        u"Tokens(input + output): "_s + QString::number(m_state->trialResult.tokens) + u' ');
}

} // namespace plenwick
