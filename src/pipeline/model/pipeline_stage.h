#pragma once

#include "pipeline/model/enums.h"
#include "pipeline/model/json_read.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace plenwick {

class PageContext;
class RuntimeContext;
class StageConfig; // the typed configs' interface, declared with the stage configs
class StageContext;
class StageReporter;

// Puts the run's table back as it was before a stage; a side-table stage returns one that
// holds the snapshot, every other stage one that does nothing. Call it once.
using RestoreTable = std::function<void()>;

// How the envelope reaches the typed config of its type. The stage registry installs it;
// reading a stage before that throws EmptyRegistryError.
struct StageConfigCodec {
    // The config of `type` read from the stage's raw config; null for no config.
    std::function<std::shared_ptr<StageConfig>(StageType type, const JsonReader &rawConfig)> read;
    // The JSON of a config, chosen by the config's own kind.
    std::function<Json(const StageConfig &config)> write;
};
void setStageConfigCodec(StageConfigCodec codec);
const StageConfigCodec &stageConfigCodec();

// One stage of a pipeline: the envelope around a typed stage config.
struct PipelineStage {
    QString name;
    QString description;
    StageType type = StageType::filter;
    Json rawConfig = Json::object(); // the config as stored; refreshed by every toJson
    std::optional<QString> saveAs; // name of the side table of the stage's result
    std::optional<bool> applyMain; // false: the result goes only to the side table
    std::shared_ptr<StageConfig> config;
    std::shared_ptr<StageContext> ctx; // what the editor last derived for this stage

    static PipelineStage fromJson(const JsonReader &json);
    // Refreshes `rawConfig` from `config` first, when there is one.
    Json toJson();

    // The one rule for whether the stage works on a copy of the main table: its result
    // goes only to the side table named by `saveAs`. The run snapshots the table for such
    // a stage, and the stage-context chain forks the main context for it, so the editor
    // and the run always agree on which table a later stage sees.
    bool forksMainTable() const;

    // The stage config's change of the context; nothing without a config.
    void updateStageContext(StageContext &ctx) const;
    // A config, a side-table name that is not empty, not "__MAIN_TABLE__" and not a table
    // of `ctx` yet, and a config valid for `ctx`.
    bool valid(const StageContext &ctx) const;
    // Runs the config on `ctx` and returns how to restore the main table afterwards. The
    // caller keeps the stage, `context`, `ctx` and `reporter` alive until it completes.
    QCoro::Task<RestoreTable> run(
        PageContext &context, RuntimeContext &ctx, StageReporter &reporter) const;
};

} // namespace plenwick
