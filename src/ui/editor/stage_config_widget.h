#pragma once

#include "pipeline/model/pipeline_stage.h"
#include "pipeline/model/stage_context.h"
#include "ui/models/stage_config_model.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace plenwick {

class AdaptiveScaffold;
class OutlinedTextField;
class SwitchButton;
class TabController;

// Receives the page (for the loader and store dialogs) and the finished stage; the page
// closes once it completes.
using StageSave = std::function<QCoro::Task<void>(QWidget *context, PipelineStage stage)>;

// The stage settings page (objectName "stage_config"): name, description, kind, "Save as"
// and "Apply to Main" on "Basic settings", the kind's own editor on "Stage settings". It
// edits a working copy and hands it to onSave; Cancel drops it.
class StageConfigWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int tabIndex READ tabIndex)
    Q_PROPERTY(bool savable READ savable)
public:
    static constexpr int dialogWidth = 600;
    static constexpr int dialogMaxHeight = 800;

    // `stage` none: a new stage; an edited one opens on "Stage settings".
    StageConfigWidget(const PipelineStage *stage, StageSave onSave, StageContext ctx,
        StageSettingsMode mode, QWidget *parent = nullptr);

    const StageConfigModel &model() const { return m_model; }
    int tabIndex() const;
    bool savable() const { return m_model.savable(); }
    AdaptiveScaffold *scaffold() const { return m_scaffold; }
    // The kind's editor now shown, none without a config.
    QWidget *kindEditor() const { return m_kindEditor; }
    // Re-syncs the fields, the kind's editor (made anew only for a new config), Save, the
    // actions and the tab titles.
    void refresh();

private:
    QWidget *buildBasic();
    QWidget *buildSettings();
    void tabChanged(int index);
    void chooseType();
    void typeChosen(StageType type);
    void syncKindEditor();

    StageConfigModel m_model;
    StageSave m_onSave;
    TabController *m_tabController = nullptr;
    AdaptiveScaffold *m_scaffold = nullptr;
    QStackedWidget *m_tabs = nullptr;

    OutlinedTextField *m_name = nullptr;
    OutlinedTextField *m_description = nullptr;
    QPushButton *m_select = nullptr;
    QWidget *m_typeRow = nullptr;
    QLabel *m_typeText = nullptr;
    QWidget *m_saveAsRow = nullptr;
    SwitchButton *m_saveAs = nullptr;
    OutlinedTextField *m_saveAsName = nullptr;
    QWidget *m_applyMainRow = nullptr;
    SwitchButton *m_applyMain = nullptr;

    QStackedWidget *m_settings = nullptr;
    QLabel *m_noKind = nullptr;
    QScrollArea *m_kindScroll = nullptr;
    QPointer<QWidget> m_kindEditor;
    const StageConfig *m_renderedConfig = nullptr;
};

// Pushes the stage settings page (a dialog when ctx.wide) and completes when it closes.
QCoro::Task<void> openStageSettings(QWidget *context, const PipelineStage *stage, StageContext ctx,
    StageSettingsMode mode, StageSave onSave);

} // namespace plenwick
