#pragma once

#include "pipeline/model/runtime_config.h"
#include "pipeline/model/runtime_context.h"
#include "pipeline/model/stage_reporter.h"
#include "pipeline/output/handed_over.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace plenwick {

struct PipelineDetail;

// Where a row of the run dialog stands against the stage in progress.
enum class RowState { waiting, running, done };
QString rowStateName(RowState state); // "waiting", "running", "done"

// The run dialog's state. Rows 0 to n-1 are the shown stages, row n is "Prepare output";
// a row below `currentStage` is finished.
struct RunState {
    Q_GADGET
public:
    // Where the run stands; the dialog's actions follow it.
    enum class Phase {
        ready, // nothing started: Cancel and Start
        running, // the stages run: Cancel, Start disabled
        finished, // every stage ran: Next
        outputsListed, // the output files are listed: Save all and Done
    };
    Q_ENUM(Phase)

    // -1: nothing started.
    int currentStage = -1;
    Phase runState = Phase::ready;
    // The output files by name, in the order the run reported them.
    HandedOver outputs;
    // One reporter per stage of the pipeline, whatever the dialog shows.
    std::vector<StageReporter> run;
    std::shared_ptr<RuntimeContext> ctx;
    // The failure that ended the run; the dialog stays running with Start disabled.
    std::optional<QString> failure;

    // The stages shown: all, or the first stopAt + 1.
    static int shownStageCount(int stageCount, std::optional<int> stopAt);

    RowState rowState(int row) const;
    // The action keys of the current runState, in the order they show: "run_cancel",
    // "run_start", "run_next", "run_save_all", "run_done".
    QStringList actions() const;
    bool startEnabled() const { return runState == Phase::ready; }

    void start();
    // k stages have been executed so far.
    void stageDone(int k) { currentStage = k; }
    // Ignored in test mode, which keeps no files.
    void addOutput(const QString &name, FileSaverPtr saver, bool testMode);
    // The run completed: every row, "Prepare output" included, is finished.
    void finish();
    void showOutputs() { runState = Phase::outputsListed; }
};

// The text of a row: its number, three blanks and its name.
QString runRowTitle(int row, const QString &name);

// The run's context, made as the dialog opens: the input columns in input order (each id to
// its index and column), the bundle, the unmapped file columns' names and the run's
// variables, a shared run's presets in their place, and the rows.
std::shared_ptr<RuntimeContext> makeRunContext(const PipelineDetail &detail,
    const RuntimeConfig &config, std::vector<TableRow> rows, ServicePack *pack);
// The run's variables as the user gave them: the share's presets in a shared run.
OrderedMap<QString> runVariablesOf(const RuntimeConfig &config);

} // namespace plenwick
