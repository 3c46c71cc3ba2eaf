/*
 * Builds the filter part of the update-column form: a title row with buttons, a divider and the
 * condition tree. A button starts its editor as a detached coroutine and hands it `update`,
 * through which an addition reaches the form, while the tree reports through `onChanged`. Both
 * work on the same `filter` by pointer, so that object must stay in place while the section is in
 * use.
 */
#include "ui/editor/update_column_filter.h"

#include "ui/editor/condition_editor.h"
#include "ui/editor/filter_widget.h"
#include "ui/kit/buttons.h"
#include "ui/kit/divider.h"
#include "ui/kit/navigator_page_context.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

// The section is made without a parent and the first argument is unused; the caller takes
// ownership by adding the section to a layout.
QWidget *updateColumnEditFilter(QWidget *, const StageContext &ctx, std::shared_ptr<void> owner,
    FilterCondition *filter, StageUpdate update, StageRefresh onChanged)
{
    auto *section = new QWidget;
    section->setObjectName(u"update_column_filter"_s);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(u"Filter conditions"_s, section);
    QFont font = title->font();
    font.setWeight(QFont::Medium);
    title->setFont(font);
    titleRow->addWidget(title, 1);
    if (ctx.wide) {
        auto *addCondition = makeButton(u"Add condition"_s, ButtonVariant::text, section);
        addCondition->setObjectName(u"update_add_condition"_s);
        // The section is the connection's context, so the handler goes with it. The captured
        // `owner` is passed on to each editor a click starts.
        QObject::connect(
            addCondition, &QPushButton::clicked, section, [section, ctx, owner, filter, update] {
                // The qualifier is needed: inside this lambda the plain name would mean the local
                // button, not the function.
                startDetached(plenwick::addCondition(section, ctx, owner, filter, update),
                    showFailureOn(section));
            });
        titleRow->addWidget(addCondition);
        auto *addGroup = makeButton(u"Add condition group"_s, ButtonVariant::text, section);
        addGroup->setObjectName(u"update_add_condition_group"_s);
        QObject::connect(
            addGroup, &QPushButton::clicked, section, [section, ctx, owner, filter, update] {
                startDetached(
                    addConditionGroup(section, ctx, owner, filter, update), showFailureOn(section));
            });
        titleRow->addWidget(addGroup);
    } else {
        auto *add = makeButton(u"Add"_s, ButtonVariant::text, section);
        add->setObjectName(u"update_add"_s);
        QObject::connect(
            add, &QPushButton::clicked, section, [section, ctx, owner, filter, update] {
                // Takes the focus from a field still being edited before the sheet opens; nothing
                // may have focus, hence the test.
                if (QWidget *focused = QApplication::focusWidget())
                    focused->clearFocus();
                startDetached(
                    conditionEditor(section, ctx, owner, filter, update), showFailureOn(section));
            });
        titleRow->addWidget(add);
    }
    layout->addLayout(titleRow);
    layout->addWidget(makeDivider(section, { .shadow = QFrame::Sunken, .outlineColour = false }));
    auto *tree = new FilterWidget(
        owner, filter, ctx, { .embedded = true, .refresh = std::move(onChanged) }, section);
    layout->addWidget(tree);
    return section;
}

} // namespace plenwick
