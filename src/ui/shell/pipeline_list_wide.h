#pragma once

#include "pipeline/model/pipeline_detail.h"
#include "pipeline/services/pipeline_service.h"
#include "ui/editor/pipeline_edit.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace plenwick {

class PipelineOperator;
class ServicePack;
class WidePipelineTile;

struct PipelineListWideOptions {
    std::vector<std::shared_ptr<PipelineDetail>> pipelines; // in the order received
    // Stored pipelines that did not read, listed after the others with Delete only.
    std::vector<UnreadablePipeline> unreadable;
    std::function<void(QString id)> deleteUnreadable;
    ServicePack *servicePack = nullptr;
    std::function<QCoro::Task<void>()> addPipeline; // the page's creation flow
    std::function<void()> onChanged; // the page's refresh: reloads the list
    // The actions of one pipeline on the page, redrawing what `refresh` redraws afterwards.
    std::function<std::shared_ptr<PipelineOperator>(
        std::shared_ptr<PipelineDetail>, bool valid, std::function<void()> refresh)>
        operatorFor;
    std::function<void(const QString &event)> logEvent;
    std::function<void()> openTutorial;
    std::function<void()> loadSample;
    std::function<void()> openAllSamples;
};

// The wide layout's body: the pipelines in a pane on the left, each with run, rename, share
// and delete, and the editor of the selected one beside them; with no readable pipelines,
// four ways to start beside the pane (no pane when nothing is stored). The page builds it only when
// a reloaded list arrives or the layout flips, so a form opened from the pane never outlives the
// page it writes into. Selecting, renaming and every change inside the editor pane only re-sync it:
// the tiles are updated in place and the pane stays the same editor.
class PipelineListWide : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int selectedIndex READ selectedIndex)
    // How often the tiles were re-synced, so tests can tell which flows redraw the list.
    Q_PROPERTY(int syncCount READ syncCount)
public:
    explicit PipelineListWide(PipelineListWideOptions options, QWidget *parent = nullptr);

    int selectedIndex() const { return m_selected; }
    int syncCount() const { return m_syncCount; }
    PipelineEdit *editor() const { return m_editor; }
    // The pane's editor takes the pipeline at `index`; its tab stays, its test file goes.
    void select(int index);
    // This list's own rebuild: the tiles show the shared pipelines as edited, the pane
    // shows the selected one.
    void resync();

private:
    QWidget *leftPane();
    QWidget *emptyState();
    WidePipelineTile *tileFor(int index);
    void syncTiles();
    QCoro::Task<void> deletePipeline(int index);

    PipelineListWideOptions m_options;
    int m_selected = 0;
    int m_syncCount = 0;
    std::vector<WidePipelineTile *> m_tileWidgets;
    std::vector<std::shared_ptr<PipelineOperator>> m_operators;
    QPointer<PipelineEdit> m_editor;
};

} // namespace plenwick
