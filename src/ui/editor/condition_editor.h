#pragma once

#include "pipeline/model/stage_context.h"
#include "pipeline/stages/filter_condition.h"
#include "ui/editor/stage_editors.h"

#include <QCoro/QCoroTask>
#include <memory>

class QWidget;

namespace plenwick {

// The additions to a condition group. `owner` keeps the group alive; `update` receives the
// change that attaches the new node, applies it and refreshes its owner.

// A new leaf in the leaf sheet; Save appends it. Cancel adds nothing.
QCoro::Task<void> addCondition(QWidget *context, StageContext ctx, std::shared_ptr<void> owner,
    FilterCondition *group, StageUpdate update);
// A new empty group on the nested page; once the page closes, however it closes, the group
// is appended.
QCoro::Task<void> addConditionGroup(QWidget *context, StageContext ctx, std::shared_ptr<void> owner,
    FilterCondition *group, StageUpdate update);
// A sheet 450 wide ("condition_editor") with "Add condition" ("add_condition") and "Add
// condition group" ("add_condition_group"): each closes the sheet, then starts its
// addition on `condition`. Completes when the sheet has closed.
QCoro::Task<void> conditionEditor(QWidget *context, StageContext ctx, std::shared_ptr<void> owner,
    FilterCondition *condition, StageUpdate update);

} // namespace plenwick
