#pragma once

#include "pipeline/model/pipeline_detail.h"
#include "ui/editor/stage_trial.h"

#include <QPixmap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;

namespace plenwick {

class ReorderableList;
class ServicePack;
class StageListItem;

struct PipelineStagesOptions {
    std::shared_ptr<PipelineDetail> detail; // its stages are changed in place
    std::function<void()> onChanged; // refreshes the editor and its opener
    ServicePack *servicePack = nullptr;
    bool wide = false;
    std::function<void(StageTrial)> onStageTrial; // the editor keeps the test file
};

// The Stages tab (objectName "stages_tab"): the pipeline's stages as cards in a list
// reordered by dragging, each with "Edit stage", "Add stage below", "Test" and "Delete". It
// reads validity and contexts from the stages as the editor's last chain left them.
class PipelineStages : public QWidget {
    Q_OBJECT
public:
    static constexpr double liftedScale = 1.02;

    explicit PipelineStages(PipelineStagesOptions options, QWidget *parent = nullptr);

    // The editor's refresh: the cards show the stages as they are now; the test file is
    // the one the editor holds.
    void sync(std::optional<StageTrial> testCtx);

    ReorderableList *list() const { return m_list; }
    StageListItem *card(int index) const;
    const std::optional<StageTrial> &stageTrial() const { return m_testCtx; }

    // The card operations; `context` is the widget the user acted on.
    void moveStage(int from, int dropPosition);
    void stageOp(QWidget *context, int index);
    void editStage(QWidget *context, int index);
    void addStageBelow(QWidget *context, int index);
    void deleteStage(QWidget *context, int index);
    void testStage(QWidget *context, int index);

    // The dragged card's picture: scaled from 1 to 1.02 along an ease-in-out curve of the
    // lift animation.
    static QPixmap proxyDecorator(const QPixmap &card, int index, double animation);
    static double proxyScale(double animation);

private:
    PipelineStagesOptions m_options;
    std::optional<StageTrial> m_testCtx;
    QLabel *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    ReorderableList *m_list = nullptr;
};

} // namespace plenwick
