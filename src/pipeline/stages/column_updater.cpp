#include "pipeline/stages/column_updater.h"

#include "pipeline/model/stage_context.h"

#include <algorithm>

namespace plenwick {

ColumnUpdater::ColumnUpdater() : ColumnUpdater(TableColumn(QString(), ColumnType::text)) { }

ColumnUpdater::ColumnUpdater(TableColumn column) :
    column(std::make_shared<TableColumn>(std::move(column)))
{
}

bool ColumnUpdater::valid(const StageContext &ctx) const
{
    return std::any_of(ctx.columns.begin(), ctx.columns.end(),
        [this](const ColumnPtr &existing) { return existing->id == column->id; });
}

ColumnUpdater ColumnUpdater::clone() const
{
    return ColumnUpdater(column->clone());
}

ColumnUpdater ColumnUpdater::fromJson(const JsonReader &json)
{
    return ColumnUpdater(TableColumn::fromJson(json.requiredObject("column")));
}

Json ColumnUpdater::toJson() const
{
    return Json { { "column", column->toJson() }, { "filter", Json() } };
}

} // namespace plenwick
