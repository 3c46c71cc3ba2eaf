#pragma once

#include "pipeline/model/imagen_config.h"
#include "pipeline/model/stage_context.h"
#include "ui/models/imagen_input_state.h"

#include <QWidget>
#include <functional>
#include <memory>

class QStackedWidget;
class QVBoxLayout;

namespace plenwick {

class AdaptiveScaffold;
class ColumnAwareTextField;
class ImageTrial;
class OverlayLoader;
class SwitchButton;
class TabController;

using ImagenSave = std::function<void(const ImagenConfig &config)>;

// The AI image page (objectName "imagen_page"): "Prompt" and "Config & Test" tabs over one
// working copy, under an overlay loader that covers it while a test runs. Wide, the prompt
// ("prompt"), the "Negative Prompt" switch ("negative_prompt") and the negative prompt
// ("style_input"); narrow only the prompt ("ai_input"), a stored negative prompt kept as it
// is. Save hands the copy to onSave; Cancel drops it.
class ImagenInput : public QWidget {
    Q_OBJECT
public:
    ImagenInput(
        ImagenConfig config, ImagenSave onSave, StageContext ctx, QWidget *parent = nullptr);

    ImagenInputState &state() const { return *m_state; }
    AdaptiveScaffold *scaffold() const { return m_scaffold; }
    OverlayLoader *loader() const { return m_loader; }
    ImageTrial *configTest() const { return m_configTest; }

private:
    void tabChanged(int index);
    void setLoading(bool loading);
    void syncNegative();

    std::shared_ptr<ImagenInputState> m_state;
    StageContext m_ctx;
    TabController *m_tabs = nullptr;
    QStackedWidget *m_stack = nullptr;
    AdaptiveScaffold *m_scaffold = nullptr;
    OverlayLoader *m_loader = nullptr;
    ImageTrial *m_configTest = nullptr;
    SwitchButton *m_negativeSwitch = nullptr;
    QWidget *m_negativeFrame = nullptr;
    ColumnAwareTextField *m_negative = nullptr;
};

} // namespace plenwick
