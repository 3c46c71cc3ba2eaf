#pragma once

#include "pipeline/model/stage_context.h"
#include "pipeline/stages/filter_condition.h"

#include <QWidget>
#include <functional>

namespace plenwick {

// The filter section: "Filter conditions" with its additions, and the filter's editor
// embedded, reporting through onChanged. `update` runs an addition and re-syncs the form.
QWidget *updateColumnEditFilter(QWidget *context, const StageContext &ctx, FilterCondition *filter,
    std::function<void(const std::function<void()> &)> update, std::function<void()> onChanged);

} // namespace plenwick
