#pragma once

#include "pipeline/model/stage_context.h"
#include "ui/models/prompt_input_state.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;

namespace plenwick {

// The "Config & Test" tab of the prompt page (objectName "prompt_config_test"): the
// temperature ("prompt_temperature", text "prompt_temperature_text") and output limit
// ("prompt_max_tokens", "prompt_max_tokens_text") sliders, "Run" ("prompt_test_run"), the
// read-only card ("prompt_test_card", property `error` while it shows a failure) and the
// token line ("prompt_test_tokens"). A test needs the bundle signed in when the tab was
// made; it sends the plain or first prompt with the chips' test values.
class PromptTrial : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool error READ hasError)
public:
    using OnLoading = std::function<void(bool loading)>;

    PromptTrial(std::shared_ptr<PromptInputState> state, StageContext ctx, OnLoading onLoading,
        QWidget *parent = nullptr);

    void run();
    void sync();
    bool hasError() const { return !m_error.isEmpty(); }

private:
    friend QCoro::Task<void> runPromptTrial(QPointer<PromptTrial> self,
        std::shared_ptr<PromptInputState> state, StageContext ctx, OnLoading onLoading);
    void finished(const QString &error);

    std::shared_ptr<PromptInputState> m_state;
    StageContext m_ctx;
    OnLoading m_onLoading;
    bool m_loggedIn = false;
    QString m_error;
    QLabel *m_temperatureText = nullptr;
    QSlider *m_temperature = nullptr;
    QLabel *m_tokensText = nullptr;
    QSlider *m_tokens = nullptr;
    QPlainTextEdit *m_card = nullptr;
    QLabel *m_used = nullptr;
};

} // namespace plenwick
