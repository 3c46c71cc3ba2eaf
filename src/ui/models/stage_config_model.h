#pragma once

#include "pipeline/model/pipeline_stage.h"
#include "pipeline/model/stage_config.h"
#include "pipeline/model/stage_context.h"

#include <QString>
#include <memory>
#include <optional>

namespace plenwick {

// The config a kind starts with whenever it is chosen: a filter's empty "AND" group, a
// sort without keys, a new text column to add or update, a group in aggregation mode.
std::shared_ptr<StageConfig> freshStageConfig(StageType type);

// Whether the stage settings page adds a new stage or edits one; an edited stage opens on
// "Stage settings".
enum class StageSettingsMode { add, edit };

// The stage settings page's state: a working copy of the stage, edited in place and handed
// over only on Save, so Cancel leaves the pipeline's stage untouched. A stage without a
// config has no kind yet ("Stage settings" cannot be entered, Save stays off).
class StageConfigModel {
public:
    static constexpr int basicTab = 0;
    static constexpr int settingsTab = 1;

    // `edited` none: a new stage. The mode picks the opening tab.
    StageConfigModel(const PipelineStage *edited, StageContext ctx, StageSettingsMode mode);

    PipelineStage &stage() { return m_stage; }
    const PipelineStage &stage() const { return m_stage; }
    const StageContext &ctx() const { return m_ctx; }
    int initialTab() const { return m_mode == StageSettingsMode::edit ? settingsTab : basicTab; }

    bool hasConfig() const { return m_stage.config != nullptr; }
    // The kind's label, "unknown" without a config (the key of the kind editor's body).
    QString kindKey() const;
    // The tab the page may show when `index` is asked for: not "Stage settings" before a
    // kind is chosen.
    int allowedTab(int index) const;
    bool savable() const { return m_stage.valid(m_ctx); }

    // A fresh config of `type`, also when it is the current kind.
    void chooseType(StageType type);
    bool saveAsOn() const { return m_stage.saveAs.has_value(); }
    // Off forgets the table name; "Apply to Main" keeps its value either way.
    void setSaveAs(bool on);
    void setSaveAsName(const QString &name);
    // None counts as on.
    bool applyMain() const { return m_stage.applyMain.value_or(true); }
    void setApplyMain(bool on) { m_stage.applyMain = on; }

    // The copy handed to the save: an empty name becomes the kind's label ("Unknown"
    // without a kind).
    PipelineStage finished() const;

private:
    PipelineStage m_stage;
    StageContext m_ctx;
    StageSettingsMode m_mode;
};

// The copy the page edits: the envelope's fields and a deep copy of the config.
PipelineStage workingCopyOf(const PipelineStage &stage);

} // namespace plenwick
