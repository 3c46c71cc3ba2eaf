/*
 * Shows a condition group for editing in a nested filter widget, framed as a dialog when wide and
 * as a page otherwise. Edits go straight into the group the caller points to, so saving has
 * nothing to write and merely closes. The shared owner is copied into the add action as well,
 * which keeps the group alive while a leaf sheet is open.
 */
#include "ui/editor/condition_group_page.h"

#include "ui/editor/filter_leaf_sheet.h"
#include "ui/editor/filter_widget.h"
#include "ui/kit/adaptive_scaffold.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/push_widget.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// The scaffold's save hook returns a task, so this is a coroutine although it has nothing to wait
// for.
QCoro::Task<SaveResult> closeNow()
{
    co_return SaveResult::close;
}

} // namespace

ConditionGroupPage::ConditionGroupPage(std::shared_ptr<void> owner, FilterCondition *group,
    StageContext ctx, StageRefresh refresh, QWidget *parent) :
    QWidget(parent)
{
    setObjectName(u"condition_group_page"_s);
    const bool wide = ctx.wide;
    m_filter = new FilterWidget(owner, group, ctx, { .nested = true, .refresh = refresh });
    // The leaf sheet's save can run after this page is gone. The leaf is still appended then,
    // since `owner` holds the group, and only the redraw is skipped.
    QPointer<FilterWidget> filter = m_filter;
    // A saved leaf cannot make the group invalid, so the owner is not told.
    ScaffoldAction addLeaf { u"Add condition"_s, [filter, owner, group, ctx](QWidget *context) {
                                auto leaf = std::make_shared<FilterCondition>(false);
                                startDetached(editCondition(context, ctx, leaf,
                                                  [filter, owner, group, leaf] {
                                                      // Appends a copy, so the list shows the new leaf
                                                      // only once resync has re-read the group.
                                                      group->conditions.push_back(*leaf);
                                                      if (filter)
                                                          filter->resync();
                                                  }),
                                    showFailureOn(context));
                            } };
    // Designated initialisers must keep the order in which ScaffoldOptions declares its members; a
    // new one cannot simply go at the end.
    ScaffoldOptions options {
        .wide = wide,
        .asDialog = wide,
        // The edits are already in place: Save only closes.
        .onSave = [](QWidget *) { return closeNow(); },
        .showSaveCancel = wide,
        .body = m_filter,
        .actions = { addLeaf },
        .title = u"Edit condition group"_s,
        .dialogWidth = dialogSize,
        .tabBarElevation = 0,
        .scrollable = true,
        .dialogMaxHeight = dialogSize,
        .popOnSave = true,
        .showBack = !wide,
    };
    m_scaffold = new AdaptiveScaffold(std::move(options), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scaffold);
}

QCoro::Task<void> openConditionGroup(QWidget *context, std::shared_ptr<void> owner,
    FilterCondition *group, StageContext ctx, StageRefresh refresh)
{
    // Read before ctx is moved into the page below, as pushWidget still needs it.
    const bool wide = ctx.wide;
    auto *page
        = new ConditionGroupPage(std::move(owner), group, std::move(ctx), std::move(refresh));
    co_await pushWidget(context, wide, page);
}

} // namespace plenwick
