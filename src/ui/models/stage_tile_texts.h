#pragma once

#include "pipeline/model/stage_context.h"
#include "pipeline/stages/filter_condition.h"
#include "pipeline/stages/group_agg_column.h"
#include "pipeline/stages/group_mode.h"
#include "pipeline/stages/sort_by.h"

#include <QString>

namespace plenwick {

// What one tile of a filter, sort or group editor says, and which of its lines are red.
struct TileText {
    QString title;
    QString subtitle;
    bool titleRed = false;
    bool subtitleRed = false;

    bool operator==(const TileText &) const = default;
};

inline const QString columnNotFound = QStringLiteral("Column not found");

// A filter leaf: its column's name, then the operator's label and the value (or the
// variable's name).
TileText filterLeafTile(const FilterCondition &leaf, const StageContext &ctx);
// A sort key: its column's name and the direction label of the column's type.
TileText sortKeyTile(const SortBy &key, const StageContext &ctx);
// "A -> Z" and "Z -> A" for text, "1 -> 9" and "9 -> 1" otherwise.
QString sortDirectionLabel(ColumnType type, bool ascending);
// A group column: its name, or a red "Column not found".
TileText groupColumnTile(const QString &columnId, const StageContext &ctx);
// An aggregation: its name, and SUM(Price) when valid, else AVG(Title) in red.
TileText aggregationTile(const AggColumn &aggregation, const StageContext &ctx);
// "Aggregation", "TopN", "Expand".
QString groupModeDisplay(GroupMode mode);

} // namespace plenwick
