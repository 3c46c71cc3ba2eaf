/*
 * Adds new leaves or nested groups to a filter condition group. The sheet offers two buttons; a
 * press closes the sheet and starts the matching coroutine detached, over the caller's page. Both
 * additions first build a separate node and pass the append to the caller's `update`, so the
 * target group stays untouched until then. The raw group pointer is usable across these waits only
 * because the shared `owner` travels with it in the captures.
 */
#include "ui/editor/condition_editor.h"

#include "ui/editor/condition_group_page.h"
#include "ui/editor/filter_leaf_sheet.h"
#include "ui/kit/adaptive_bottom_sheet.h"
#include "ui/kit/buttons.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/push_widget.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int sheetWidth = 450;
constexpr int sheetHeight = 250;

} // namespace

QCoro::Task<void> addCondition(QWidget *context, StageContext ctx, std::shared_ptr<void> owner,
    FilterCondition *group, StageUpdate update)
{
    // Shared because the leaf sheet edits this object while the save callback reads it. `false`
    // makes a leaf, `true` in addConditionGroup a group.
    auto leaf = std::make_shared<FilterCondition>(false);
    const std::function<void()> onSave = [owner, group, leaf, update] {
        // push_back copies the leaf as it stands when the change runs, so the edits have to be in
        // it by then.
        update([owner, group, leaf] { group->conditions.push_back(*leaf); });
    };
    co_await editCondition(context, std::move(ctx), leaf, onSave);
}

QCoro::Task<void> addConditionGroup(QWidget *context, StageContext ctx, std::shared_ptr<void> owner,
    FilterCondition *group, StageUpdate update)
{
    auto created = std::make_shared<FilterCondition>(true);
    // The new group's page changes nothing the owner shows until it is attached.
    const StageRefresh nothing = [] {};
    // `created` is passed twice: as the owner that keeps the node alive while the page is open,
    // and as the raw pointer the page edits.
    co_await openConditionGroup(context, created, created.get(), std::move(ctx), nothing);
    // Has to follow the wait: push_back stores a copy, so edits made on the page after an earlier
    // append would miss the group.
    update([owner, group, created] { group->conditions.push_back(*created); });
}

namespace {

// After the sheet has closed, so the addition opens over the caller's page.
void startAddition(bool asGroup, QPointer<QWidget> context, StageContext ctx,
    std::shared_ptr<void> owner, FilterCondition *condition, StageUpdate update)
{
    // The caller's page can be destroyed while the sheet is up; the addition is then dropped.
    if (!context)
        return;
    if (asGroup)
        startDetached(addConditionGroup(
                          context, std::move(ctx), std::move(owner), condition, std::move(update)),
            showFailureOn(context));
    else
        startDetached(
            addCondition(context, std::move(ctx), std::move(owner), condition, std::move(update)),
            showFailureOn(context));
}

} // namespace

QCoro::Task<void> conditionEditor(QWidget *context, StageContext ctx, std::shared_ptr<void> owner,
    FilterCondition *condition, StageUpdate update)
{
    QPointer<QWidget> caller = context;
    const SheetBuilder builder
        = [caller, ctx, owner, condition, update](QWidget *, const Refresh &) -> QWidget * {
        auto *content = new QWidget;
        content->setObjectName(u"condition_editor"_s);
        content->setFixedHeight(sheetHeight);
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(12);
        const auto button = [&](const QString &key, const QString &text, bool asGroup) {
            auto *pressable = makeButton(text, ButtonVariant::outlined, content);
            pressable->setObjectName(key);
            pressable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            // The handler runs long after the builder has returned, so it captures by value,
            // unlike the enclosing helper. `content` as context object ends the connection when
            // the sheet's content is destroyed.
            QObject::connect(pressable, &QPushButton::clicked, content,
                [content, asGroup, caller, ctx, owner, condition, update] {
                    // Closing may free this connection, so its values are taken first.
                    QPointer<QWidget> target = caller;
                    StageContext where = ctx;
                    std::shared_ptr<void> keep = owner;
                    StageUpdate then = update;
                    closeRoute(content);
                    startAddition(asGroup, target, where, keep, condition, then);
                });
            layout->addWidget(pressable);
        };
        button(u"add_condition"_s, u"Add condition"_s, false);
        button(u"add_condition_group"_s, u"Add condition group"_s, true);
        layout->addStretch(1);
        return content;
    };
    SheetOptions options;
    options.width = sheetWidth;
    options.showDragHandle = true;
    options.showHeader = false;
    options.expand = false;
    const bool wide = ctx.wide;
    co_await showAdaptiveBottomSheet(builder, context, wide, std::move(options));
}

} // namespace plenwick
