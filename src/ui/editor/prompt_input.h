#pragma once

#include "pipeline/model/autofill_config.h"
#include "pipeline/model/stage_context.h"
#include "ui/models/prompt_input_state.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace plenwick {

class AdaptiveScaffold;
class ColumnSelector;
class PromptTrial;
class OverlayLoader;
class PromptFrame;
class SegmentedButton;
class SwitchButton;
class TabController;

using AutofillSave = std::function<void(const AutofillConfig &config)>;

// The AI text prompt page (objectName "prompt_page"): "Prompt" and "Config & Test" tabs over
// one working copy, under an overlay loader that covers the page while a test runs. The
// prompt tab holds the "Enable column context " switch ("prompt_enable_context") with its
// help ("prompt_context_help"), and either the plain prompt ("ai_input") or the context key
// ("prompt_context_key"), the segments ("prompt_segment") and the first ("ai_init_q") or
// following ("ai_following") prompt. Save hands the copy to onSave; Cancel drops it.
class PromptInput : public QWidget {
    Q_OBJECT
public:
    PromptInput(
        AutofillConfig config, AutofillSave onSave, StageContext ctx, QWidget *parent = nullptr);

    PromptInputState &state() const { return *m_state; }
    AdaptiveScaffold *scaffold() const { return m_scaffold; }
    OverlayLoader *loader() const { return m_loader; }
    PromptTrial *configTest() const { return m_configTest; }
    // The prompt field shown now.
    PromptFrame *promptFrame() const { return m_frame; }

private:
    void tabChanged(int index);
    void setLoading(bool loading);
    // Re-syncs the prompt tab: the switch, the key row and the field of the shown prompt.
    void syncPrompt();
    void syncSaveReason();
    void showFrame(const QString &key, const ColumnAwareEncoderPtr &encoder, const QString &hint);
    void showHelp();

    std::shared_ptr<PromptInputState> m_state;
    StageContext m_ctx;
    AutofillSave m_onSave;
    TabController *m_tabs = nullptr;
    QStackedWidget *m_stack = nullptr;
    AdaptiveScaffold *m_scaffold = nullptr;
    OverlayLoader *m_loader = nullptr;
    PromptTrial *m_configTest = nullptr;
    SwitchButton *m_contextSwitch = nullptr;
    QWidget *m_contextBox = nullptr;
    ColumnSelector *m_key = nullptr;
    SegmentedButton *m_segment = nullptr;
    QVBoxLayout *m_fieldSlot = nullptr;
    PromptFrame *m_frame = nullptr;
    QString m_frameKey;
    QLabel *m_saveReason = nullptr;
};

// The column context help, in Markdown.
QString columnContextHelpText();

} // namespace plenwick
