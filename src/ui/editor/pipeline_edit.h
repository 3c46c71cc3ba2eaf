#pragma once

#include "pipeline/model/pipeline_detail.h"
#include "pipeline/model/pipeline_stage.h"
#include "pipeline/model/stage_context.h"
#include "ui/editor/stage_trial.h"
#include "ui/kit/scaffold_action.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QStackedWidget;

namespace plenwick {

class AdaptiveScaffold;
class ListTile;
class PipelineOutput;
class PipelineStages;
class ServicePack;
class TabController;
namespace pages {
class PipelineInput;
}

struct PipelineEditOptions {
    std::shared_ptr<PipelineDetail> detail; // changed in place
    ServicePack *servicePack = nullptr;
    std::optional<QString> title; // none in the wide list's pane
    bool wide = false;
    // The opener's redraw after a change made inside a tab; none for a pushed page.
    std::function<void()> refresh;
};

// The editor page's tabs, in the order they show.
enum class EditorTab { input, stages, output };

// The editor page: the Input, Stages and Output tabs of one pipeline with the actions of
// the current tab. Every refresh derives the stage-context chain anew, colours the "Stages"
// and "Output" titles red while a stage or an output is invalid and re-syncs the tabs.
class PipelineEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int tabIndex READ tabIndex)
    Q_PROPERTY(bool stagesInvalid READ stagesInvalid)
    Q_PROPERTY(bool outputsInvalid READ outputsInvalid)
    Q_PROPERTY(bool hasTestFile READ hasTestFile)
public:
    explicit PipelineEdit(PipelineEditOptions options, QWidget *parent = nullptr);
    ~PipelineEdit() override;

    int tabIndex() const { return m_tabIndex; }
    bool stagesInvalid() const { return m_stagesInvalid; }
    bool outputsInvalid() const { return m_outputsInvalid; }
    bool hasTestFile() const { return m_testCtx.has_value(); }
    const StageContext &ctx() const { return m_ctx; }
    const std::shared_ptr<PipelineDetail> &detail() const { return m_options.detail; }
    AdaptiveScaffold *scaffold() const { return m_scaffold; }
    // The banner's two texts: the name without its extension, and the extension.
    QString bannerStem() const;
    QString bannerExtension() const;

    // Another pipeline in the same page (the wide list's pane): the tab stays, the test file
    // goes, since its column mapping belongs to the pipeline it was loaded for.
    void setDetail(std::shared_ptr<PipelineDetail> detail);
    // The test-context callback of the Stages tab.
    void setStageTrial(std::optional<StageTrial> testCtx);
    // Re-derives the chain and re-syncs the frame and the tabs.
    void refresh();

    // The page's own add flows: the focus is cleared, the loader shown, `change` applied and
    // the document stored; then only this page refreshes.
    QCoro::Task<void> saveNew(QWidget *context, std::function<void()> change,
        std::optional<StageType> addedStage = std::nullopt);

private:
    std::vector<ScaffoldAction> actionsOf(EditorTab tab);
    void addEntry(QWidget *context, bool variable);
    void loadColumns(QWidget *context);
    void addStage(QWidget *context);
    void addOutput(QWidget *context);
    void changed();
    void syncBanner();
    PipelineOutput *makeOutput();
    PipelineStages *makeStages();

    PipelineEditOptions m_options;
    int m_tabIndex = 0;
    StageContext m_ctx;
    std::optional<StageTrial> m_testCtx;
    bool m_stagesInvalid = false;
    bool m_outputsInvalid = false;

    TabController *m_tabController = nullptr;
    AdaptiveScaffold *m_scaffold = nullptr;
    QStackedWidget *m_tabs = nullptr;
    pages::PipelineInput *m_input = nullptr;
    PipelineOutput *m_output = nullptr;
    PipelineStages *m_stages = nullptr;
    QWidget *m_banner = nullptr;
    ListTile *m_bannerTile = nullptr;
};

// Opens the editor of `detail` as a full page titled with its name; completes when it
// closes.
QCoro::Task<void> openPipelineEditor(
    QWidget *context, ServicePack &pack, std::shared_ptr<PipelineDetail> detail);

} // namespace plenwick
