#include "pipeline/engine/page_context.h"
#include "pipeline/engine/stage_config.h"
#include "pipeline/model/pipeline_stage.h"
#include "pipeline/model/runtime_context.h"
#include "pipeline/model/stage_reporter.h"

#include <stdexcept>

namespace plenwick {

namespace {

// The three parts of a run's table that stages change, as they were before a side-table
// stage. The rows come back from the stage itself (StageConfig::executeAside), which keeps
// them as they were; their AI context starts empty again.
struct TableSnapshot {
    ColumnMap columnMap;
    QStringList extraHeaders;
    MainRows rows;

    explicit TableSnapshot(const RuntimeContext &ctx)
        : columnMap(ctx.columnMap), extraHeaders(ctx.extraHeaders)
    {
    }
};

} // namespace

QCoro::Task<RestoreTable> PipelineStage::run(PageContext &context, RuntimeContext &ctx,
                                             StageReporter &reporter) const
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
