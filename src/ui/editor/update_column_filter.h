#pragma once

#include "pipeline/model/stage_context.h"
#include "pipeline/stages/filter_condition.h"
#include "ui/editor/stage_editors.h"

#include <memory>

class QWidget;

namespace plenwick {

// The filter section of the update-column form ("update_column_filter"): "Filter conditions"
// with "Add condition" and "Add condition group" when wide ("update_add_condition",
// "update_add_condition_group"), "Add" and its sheet when narrow ("update_add"), and the
// filter's tree embedded, reporting through onChanged. `owner` keeps the filter alive;
// `update` attaches an addition and re-syncs the form.
QWidget *updateColumnEditFilter(QWidget *context, const StageContext &ctx,
    std::shared_ptr<void> owner, FilterCondition *filter, StageUpdate update,
    StageRefresh onChanged);

} // namespace plenwick
