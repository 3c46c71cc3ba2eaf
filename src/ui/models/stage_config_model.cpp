/*
 * Keeps the stage being edited apart from the pipeline's own. The constructor takes a working
 * copy, the setters change only that, and finished() returns a copy with its name filled in.
 */
#include "ui/models/stage_config_model.h"

#include "pipeline/stages/stage_kinds.h"
#include "ui/models/stage_kind_texts.h"

using namespace Qt::StringLiterals;

namespace plenwick {

std::shared_ptr<StageConfig> freshStageConfig(StageType type)
{
    return stageKind(type).freshConfig();
}

PipelineStage workingCopyOf(const PipelineStage &stage)
{
    PipelineStage copy;
    copy.type = stage.type;
    copy.name = stage.name;
    copy.description = stage.description;
    copy.saveAs = stage.saveAs;
    copy.applyMain = stage.applyMain;
    copy.rawConfig = stage.rawConfig;
    // The config is held by pointer, so without the clone an edit on the page would reach the
    // pipeline's stage.
    if (stage.config)
        copy.config = stage.config->clone();
    return copy;
}

StageConfigModel::StageConfigModel(
    const PipelineStage *edited, StageContext ctx, StageSettingsMode mode) :
    m_stage(edited ? workingCopyOf(*edited) : PipelineStage()),
    m_ctx(std::move(ctx)), m_mode(mode)
{
}

QString StageConfigModel::kindKey() const
{
    return hasConfig() ? QString::fromUtf16(stageKindTexts(m_stage.type).label) : u"unknown"_s;
}

int StageConfigModel::allowedTab(int index) const
{
    return !hasConfig() && index == settingsTab ? basicTab : index;
}

void StageConfigModel::chooseType(StageType type)
{
    m_stage.type = type;
    m_stage.config = freshStageConfig(type);
}

void StageConfigModel::setSaveAs(bool on)
{
    // Switching on what is already on must not blank the table name typed so far.
    if (on == saveAsOn())
        return;
    if (on)
        m_stage.saveAs = QString();
    else
        m_stage.saveAs.reset();
}

void StageConfigModel::setSaveAsName(const QString &name)
{
    // Setting a name also switches saving on, even an empty name, because saveAsOn() asks only
    // whether saveAs holds a value.
    m_stage.saveAs = name;
}

PipelineStage StageConfigModel::finished() const
{
    PipelineStage done = m_stage;
    // Only the returned copy gets the default name; the edited stage stays unnamed.
    if (done.name.isEmpty())
        done.name
            = hasConfig() ? QString::fromUtf16(stageKindTexts(done.type).label) : u"Unknown"_s;
    return done;
}

} // namespace plenwick
