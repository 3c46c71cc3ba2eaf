#pragma once

#include "pipeline/model/stage_context.h"
#include "pipeline/stages/filter_condition.h"
#include "ui/editor/stage_editors.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <memory>

namespace plenwick {

class AdaptiveScaffold;
class FilterWidget;

// "Edit condition group" (objectName "condition_group_page"): a nested FilterWidget on
// `group` with its own "Add condition". Wide, a dialog whose Save and Cancel both close it;
// narrow, a page with a back button ("back_button"), Escape acting as Back. Its edits are
// applied as they are made.
class ConditionGroupPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int dialogSize = 450;

    ConditionGroupPage(std::shared_ptr<void> owner, FilterCondition *group, StageContext ctx,
        StageRefresh refresh, QWidget *parent = nullptr);

    FilterWidget *filterWidget() const { return m_filter; }
    AdaptiveScaffold *scaffold() const { return m_scaffold; }

private:
    FilterWidget *m_filter = nullptr;
    AdaptiveScaffold *m_scaffold = nullptr;
};

// Pushes the page (a dialog when ctx.wide) and completes when it closes.
QCoro::Task<void> openConditionGroup(QWidget *context, std::shared_ptr<void> owner,
    FilterCondition *group, StageContext ctx, StageRefresh refresh);

} // namespace plenwick
