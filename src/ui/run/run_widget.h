#pragma once

#include "pipeline/model/pipeline_detail.h"
#include "pipeline/model/runtime_config.h"
#include "pipeline/model/table_row.h"
#include "pipeline/services/display_wake_lock.h"
#include "ui/models/run_state.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace plenwick {

class LinearProgress;
class ResyncScheduler;
class ServicePack;
struct RunSession;

// How the run dialog closed: by Cancel, or any other way (Next of a stage test, Done, the
// navigator going away).
enum class RunDialogEnd { closed, cancelled };

// Receives the run's context once it is made (a stage test reads the resulting rows).
using OnRunContext = std::function<void(std::shared_ptr<RuntimeContext>)>;

// What sets a run apart from a plain one. A stage test (`testMode`) runs the stages up to
// `stopAt`, keeps no files, and "Next" closes the dialog.
struct RunOptions {
    std::optional<int> stopAt;
    bool testMode = false;
    OnRunContext onContext;
};

// The last step of every run (objectName "run_dialog"): lists the stages, runs them on
// "Start" with each row's progress and AI tokens, then lists the output files to view and
// save, and "Done" returns to where the run started and deletes the temporary files. It
// keeps the display awake from construction to destruction.
class RunWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(plenwick::RunState::Phase runState READ runState)
    Q_PROPERTY(int currentStage READ currentStage)
public:
    RunWidget(PipelineDetail detail, std::shared_ptr<RuntimeConfig> config,
        std::vector<TableRow> rows, ServicePack &pack, bool wide, RunOptions options = {},
        QWidget *parent = nullptr);
    ~RunWidget() override;

    const RunState &state() const;
    RunState::Phase runState() const { return state().runState; }
    int currentStage() const { return state().currentStage; }
    int shownStageCount() const { return m_shown; }
    // The rows the dialog was opened with.
    qlonglong rowCount() const { return m_rowCount; }
    QString pipelineName() const { return m_name; }
    // The run's table: the opening rows until the run changes them.
    const std::vector<TableRow> &rows() const;
    // The run's variables as entered: the share's presets in a shared run.
    const OrderedMap<QString> &variables() const { return m_variables; }
    // Re-syncs of the rows so far (reports fold into one per event-loop turn).
    int resyncCount() const;

    QSize sizeHint() const override;

private:
    void buildStageRows();
    void buildOutputs();
    void resync();
    void start();
    void next();
    void cancel();
    void done();
    QCoro::Task<void> view(int output);
    QCoro::Task<void> save(int output);
    QCoro::Task<void> saveAll();

    struct StageRowWidgets {
        QWidget *row = nullptr;
        QLabel *title = nullptr;
        QLabel *icon = nullptr;
        QLabel *tokens = nullptr; // AI stages only
        LinearProgress *progress = nullptr; // none on "Prepare output"
    };

    std::shared_ptr<RunSession> m_session;
    std::shared_ptr<RuntimeConfig> m_config;
    ServicePack &m_pack;
    WakeLockHold m_awake;
    bool m_wide = false;
    bool m_testMode = false;
    int m_shown = 0;
    qlonglong m_rowCount = 0;
    QString m_name;
    OrderedMap<QString> m_variables;
    int m_scrollTo = -1; // the row to bring into view at the next re-sync
    bool m_outputsBuilt = false;

    ResyncScheduler *m_scheduler = nullptr;
    QScrollArea *m_scroll = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_stageList = nullptr;
    QWidget *m_outputList = nullptr;
    QVBoxLayout *m_outputLayout = nullptr;
    std::vector<StageRowWidgets> m_rows;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_saveAll = nullptr;
    QPushButton *m_done = nullptr;
};

} // namespace plenwick
