#include "pipeline/model/pipeline_stage.h"

#include "formula/empty_registry_error.h"
#include "pipeline/model/export_table.h"
#include "pipeline/model/json_fields.h"
#include "pipeline/model/runtime_context.h"
#include "pipeline/model/stage_config.h"
#include "pipeline/model/stage_context.h"

#include <algorithm>
#include <stdexcept>

namespace plenwick {

namespace {

StageConfigCodec &codec()
{
    static StageConfigCodec current;
    return current;
}

// The three parts of a run's table that stages change, as they were before a side-table
// stage. The rows come back from the stage itself (StageConfig::executeAside), which keeps
// them as they were; their AI context starts empty again.
struct TableSnapshot {
    ColumnMap columnMap;
    QStringList extraHeaders;
    MainRows rows;

    explicit TableSnapshot(const RuntimeContext &ctx) :
        columnMap(ctx.columnMap), extraHeaders(ctx.extraHeaders)
    {
    }
};

} // namespace

void setStageConfigCodec(StageConfigCodec replacement)
{
    codec() = std::move(replacement);
}

const StageConfigCodec &stageConfigCodec()
{
    return codec();
}

PipelineStage PipelineStage::fromJson(const JsonReader &json)
{
    PipelineStage stage;
    stage.name = json.requiredText("name");
    stage.description = json.requiredText("description");
    stage.type = json.requiredEnum<StageType>("type");
    const JsonReader raw = json.requiredObject("rawConfig");
    stage.rawConfig = raw.json();
    stage.saveAs = json.nullableText("saveAs");
    stage.applyMain = json.nullableBool("applyMain");
    if (!codec().read)
        throw EmptyRegistryError("no stage kinds are registered: the built-in stage kinds are "
                                 "registered once at start-up");
    stage.config = codec().read(stage.type, raw);
    return stage;
}

Json PipelineStage::toJson()
{
    if (config && codec().write)
        rawConfig = codec().write(*config);
    return Json { { "name", jsonText(name) }, { "description", jsonText(description) },
        { "type", jsonEnum(type) }, { "rawConfig", rawConfig }, { "saveAs", jsonText(saveAs) },
        { "applyMain", jsonOptional(applyMain) } };
}

bool PipelineStage::forksMainTable() const
{
    return applyMain == false && saveAs && !saveAs->isEmpty() && *saveAs != mainTableName;
}

void PipelineStage::updateStageContext(StageContext &ctx) const
{
    if (config)
        config->updateStageContext(ctx);
}

bool PipelineStage::valid(const StageContext &ctx) const
{
    if (!config)
        return false;
    if (saveAs) {
        // "__MAIN_TABLE__" never forks, so such a stage would change the main table while
        // naming a side table.
        if (saveAs->isEmpty() || *saveAs == mainTableName)
            return false;
        const auto named = [this](const ExportTable &table) { return table.name == *saveAs; };
        if (std::any_of(ctx.tables.begin(), ctx.tables.end(), named))
            return false;
    }
    return config->valid(ctx);
}

QCoro::Task<RestoreTable> PipelineStage::run(
    PageContext &context, RuntimeContext &ctx, StageReporter &reporter) const
{
    // Held by the frame: the stage record may move while the config runs.
    const std::shared_ptr<StageConfig> stageConfig = config;
    if (!stageConfig)
        throw std::runtime_error("the stage has no settings");

    if (!forksMainTable()) {
        co_await stageConfig->execute(context, ctx, reporter);
        co_return RestoreTable([] {});
    }

    auto snapshot = std::make_shared<TableSnapshot>(ctx);
    snapshot->rows = co_await stageConfig->executeAside(context, ctx, reporter);
    RuntimeContext *table = &ctx;
    co_return RestoreTable([snapshot, table] {
        std::vector<TableRow> rows = snapshot->rows.putBack(table->rows);
        for (TableRow &row : rows)
            row.context = {};
        table->columnMap = std::move(snapshot->columnMap);
        table->extraHeaders = std::move(snapshot->extraHeaders);
        table->rows = std::move(rows);
    });
}

} // namespace plenwick
