#pragma once

#include "pipeline/model/json_read.h"
#include "pipeline/model/stage_config.h"
#include "pipeline/stages/group_agg_column.h"
#include "pipeline/stages/group_mode.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace plenwick {

// The group stage: groups the rows by the cells of `byColumns` (groups in the order of
// their first rows) and, by `mode`, replaces the table by one row per group with the group's
// values and the `aggs` columns, keeps the first `limit` rows of each group, or lists each
// group's rows followed by `expandCount` rows holding only the group's values.
class GroupConfig : public StageConfig {
public:
    QStringList byColumns;
    int64_t limit = 0; // topn: rows kept per group
    int64_t expandCount = 0; // expand: rows added after each group
    GroupMode mode = GroupMode::aggregation;
    std::vector<AggColumn> aggs; // aggregation: the produced columns after the group's values
    bool hasFormula = false; // stored with the document; nothing depends on it

    explicit GroupConfig(QStringList byColumns = {}, int64_t limit = 0, int64_t expandCount = 0,
        GroupMode mode = GroupMode::aggregation, std::vector<AggColumn> aggs = {});

    // Every group-by column and every aggregated column's source is in `ctx` (in every
    // mode), each source of a type its operator accepts, and in aggregation mode no column
    // id of the produced table repeats.
    bool valid(const StageContext &ctx) const override;
    std::shared_ptr<StageConfig> clone() const override;
    // Aggregation: the context's group-by columns (in its order), then the aggregated ones.
    void updateStageContext(StageContext &ctx) const override;
    // Fails before changing the table when a named column is missing, a produced column id
    // repeats (aggregation), `limit` is negative (topn), `expandCount` is negative or would
    // add more rows than the run allows (expand, RunLimits::expandRows), or an aggregate
    // function fails.
    QCoro::Task<void> execute(
        PageContext &context, RuntimeContext &ctx, StageReporter &reporter) override;
    // The new table is built aside in every mode, so the old rows come back untouched;
    // topn and expand lend the side table the rows they keep.
    QCoro::Task<MainRows> executeAside(
        PageContext &context, RuntimeContext &ctx, StageReporter &reporter) override;
    Json toJson() const override;

    static std::shared_ptr<GroupConfig> fromJson(const JsonReader &json);

    // The first column id that the aggregated table would hold twice (a group-by id listed
    // twice, or an aggregated id equal to another column's): such a table would have fewer
    // map entries than cells, so later stages would read shifted cells.
    std::optional<QString> repeatedColumnId() const;

private:
    // `before`, when set, receives the table's rows as they were.
    QCoro::Task<void> run(RuntimeContext &ctx, StageReporter &reporter, MainRows *before);
};

} // namespace plenwick
