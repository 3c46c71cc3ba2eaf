#pragma once

#include "pipeline/model/pipeline_detail.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QVBoxLayout;

namespace plenwick {

class ListTile;
class PipelineEdit;
class PipelineOperator;
class ServicePack;

struct PipelineListWideOptions {
    std::vector<std::shared_ptr<PipelineDetail>> pipelines; // in the order received
    ServicePack *servicePack = nullptr;
    std::function<QCoro::Task<void>()> addPipeline; // the page's creation flow
    std::function<void()> onChanged; // the page's refresh: reloads the list
    // The actions of one pipeline on the page.
    std::function<std::shared_ptr<PipelineOperator>(const PipelineDetail &, bool valid)>
        operatorFor;
    std::function<void(const QString &event)> logEvent;
    std::function<void()> openTutorial;
    std::function<void()> loadSample;
    std::function<void()> openAllSamples;
};

// The wide layout's body: the pipelines in a pane on the left, each with run, rename, share
// and delete, and the editor of the selected one beside them; with no pipelines, four ways
// to start. The page builds it only when a reloaded list arrives or the layout flips, so a
// form opened from the pane never outlives the page it writes into.
class PipelineListWide : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int selectedIndex READ selectedIndex)
public:
    explicit PipelineListWide(PipelineListWideOptions options, QWidget *parent = nullptr);

    int selectedIndex() const { return m_selected; }
    PipelineEdit *editor() const { return m_editor; }
    void select(int index);
    // Redraws the tiles from the shared pipelines; the editor pane stays.
    void syncTiles();

private:
    QWidget *leftPane();
    QWidget *emptyState();
    QWidget *tileFor(int index);
    QCoro::Task<void> deletePipeline(int index);

    PipelineListWideOptions m_options;
    int m_selected = 0;
    QVBoxLayout *m_tiles = nullptr;
    std::vector<QWidget *> m_tileWidgets;
    QPointer<PipelineEdit> m_editor;
};

} // namespace plenwick
