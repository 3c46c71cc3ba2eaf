/*
 * Shows the children of one condition group and edits them in place. resync() rebuilds the entries
 * from the group, and each entry's click handlers carry the index it had at that moment, so
 * deleting, saving a leaf and returning from a nested group all end in another resync(). The group
 * is a raw pointer into a larger configuration; the shared owner keeps that alive and is also
 * passed to the sheets and pages opened from here, which can outlast this widget. The stage editor
 * at the end supplies the widget for the stage's top group and two actions that add to the same
 * group.
 */
#include "ui/editor/filter_widget.h"

#include "pipeline/stages/filter_config.h"
#include "ui/editor/condition_editor.h"
#include "ui/editor/condition_group_page.h"
#include "ui/editor/filter_leaf_sheet.h"
#include "ui/kit/icons.h"
#include "ui/kit/list_tile.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/theme.h"
#include "ui/kit/theme_metrics.h"
#include "ui/models/stage_tile_texts.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr double hintHeight = 0.7;
constexpr double nestedHintHeight = 0.85;
constexpr int iconSize = 20;

QPushButton *deleteButton(const QString &key, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(key);
    button->setFlat(true);
    button->setIcon(kitIcon(u"delete"_s, QColor::fromRgba(currentColorScheme().error)));
    button->setIconSize({ iconSize, iconSize });
    button->setToolTip(u"Delete"_s);
    button->setAccessibleName(u"Delete"_s);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The selector names one object, for example "QFrame#condition_card_0", so that frames inside the
// card get no border of their own. The first arg() call in groupEntry() fills %1 and %2 together,
// the second fills %3.
QString cardStyle()
{
    return u"QFrame#%2 { border: 1px solid %1; border-radius: %3px; }"_s;
}

} // namespace

FilterWidget::FilterWidget(std::shared_ptr<void> owner, FilterCondition *group, StageContext ctx,
    FilterWidgetOptions options, QWidget *parent) :
    QWidget(parent),
    m_owner(std::move(owner)), m_group(group), m_ctx(std::move(ctx)), m_nested(options.nested),
    m_embedded(options.embedded), m_refresh(std::move(options.refresh))
{
    setObjectName(u"filter_widget"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(m_embedded ? 0 : 12, 8, m_embedded ? 0 : 12, 8);
    layout->setSpacing(8);

    m_opRow = new QWidget(this);
    m_opRow->setObjectName(u"filter_op_row"_s);
    auto *opLayout = new QHBoxLayout(m_opRow);
    opLayout->setContentsMargins(4, 0, 4, 0);
    opLayout->addWidget(new QLabel(u"Operator: "_s, m_opRow));
    m_and = new QRadioButton(u"AND"_s, m_opRow);
    m_and->setObjectName(u"filter_op_and"_s);
    m_or = new QRadioButton(u"OR"_s, m_opRow);
    m_or->setObjectName(u"filter_op_or"_s);
    auto *choice = new QButtonGroup(m_opRow);
    choice->addButton(m_and);
    choice->addButton(m_or);
    opLayout->addWidget(m_and);
    opLayout->addWidget(m_or);
    opLayout->addStretch(1);
    // The operator changes only this editor's look: the owner is not told.
    connect(m_and, &QRadioButton::toggled, this, [this](bool on) {
        // One choice makes both radio buttons emit toggled, one going on and the other off. Acting
        // only on the one going on gives a single resync() per choice.
        if (on) {
            m_group->op = u"AND"_s;
            resync();
        }
    });
    connect(m_or, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            m_group->op = u"OR"_s;
            resync();
        }
    });
    layout->addWidget(m_opRow);

    m_entries = new QVBoxLayout;
    m_entries->setSpacing(6);
    layout->addLayout(m_entries);

    m_hint = new QLabel(u"Tap + to add a filter condition."_s, this);
    m_hint->setObjectName(u"filter_hint"_s);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_hint->setStyleSheet(
        u"color: %1;"_s.arg(QColor::fromRgba(currentColorScheme().onSurfaceVariant).name()));
    layout->addWidget(m_hint);
    layout->addStretch(1);
    resync();
}

void FilterWidget::resync()
{
    m_opRow->setVisible(m_group->conditions.size() >= 2);
    {
        // Without the blockers, setChecked() would run the handlers above, which write the
        // operator and call resync() again from inside itself. Any operator other than "OR" shows
        // as AND, and merely showing it leaves the stored text unchanged.
        const QSignalBlocker blockAnd(m_and);
        const QSignalBlocker blockOr(m_or);
        m_and->setChecked(m_group->op != u"OR"_s);
        m_or->setChecked(m_group->op == u"OR"_s);
    }
    // Entries hold no focusable field, so they are made anew; the old ones go once the tap
    // that may have asked for this has returned.
    while (QLayoutItem *item = m_entries->takeAt(0)) {
        // Deleting a layout item does not delete its widget, so the two are released separately.
        // Hiding the entry takes it off the screen before the event loop frees it.
        if (QWidget *entry = item->widget()) {
            entry->hide();
            entry->deleteLater();
        }
        delete item;
    }
    // The index given to an entry is right only until the list changes, so code that adds or
    // removes children must bring about a new resync().
    for (size_t i = 0; i < m_group->conditions.size(); ++i)
        m_entries->addWidget(m_group->conditions[i].group ? groupEntry(i) : leafEntry(i));

    const bool empty = m_group->conditions.empty();
    const bool hinted = !m_embedded && empty && !m_ctx.wide;
    m_hint->setVisible(hinted);
    if (hinted) {
        const QWidget *top = window();
        // The height is read at each resync(), not on resizing. In a window 800 high the hint is
        // at least 560 high, or 680 on a nested page. While this widget has no parent, window() is
        // the widget itself.
        const int height = top ? top->height() : 600;
        m_hint->setMinimumHeight(int(height * (m_nested ? nestedHintHeight : hintHeight)));
    }
}

QWidget *FilterWidget::leafEntry(size_t index)
{
    const TileText text = filterLeafTile(m_group->conditions[index], m_ctx);
    const QString number = QString::number(index);
    auto *remove = deleteButton(u"condition_delete_"_s + number, this);
    auto *tile = new ListTile(text.title, text.subtitle, nullptr, remove, this);
    tile->setObjectName(u"condition_"_s + number);
    tile->setTitleRed(text.titleRed);
    tile->setSubtitleRed(text.subtitleRed);
    tile->setAccessibleName(text.title);
    // The explicit this-> is needed because the local button named `remove` hides the method of
    // that name.
    connect(remove, &QPushButton::clicked, this, [this, index] { this->remove(index); });
    connect(tile, &ListTile::clicked, this, [this, index] { editLeaf(index); });
    return tile;
}

QWidget *FilterWidget::groupEntry(size_t index)
{
    const QString number = QString::number(index);
    auto *card = new QFrame(this);
    card->setObjectName(u"condition_card_"_s + number);
    card->setStyleSheet(
        cardStyle()
            .arg(QColor::fromRgba(currentColorScheme().outlineVariant).name(), card->objectName())
            .arg(cardRadius));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *remove = deleteButton(u"condition_delete_"_s + number, card);
    auto *tile = new ListTile(u"Condition group"_s, {}, nullptr, remove, card);
    tile->setObjectName(u"condition_group_"_s + number);
    // The title turns red when the group as a whole is not valid in this context, so a problem
    // further down shows without opening the group.
    tile->setTitleRed(!m_group->conditions[index].valid(m_ctx));
    tile->setAccessibleName(u"Condition group"_s);
    layout->addWidget(tile);
    connect(remove, &QPushButton::clicked, this, [this, index] { this->remove(index); });
    connect(tile, &ListTile::clicked, this, [this, index] { openGroup(index); });
    return card;
}

// An index past the end is ignored. The refresh callback runs after the erase, so it sees the
// shortened list, and the entries are rebuilt last with fresh indexes.
void FilterWidget::remove(size_t index)
{
    if (index >= m_group->conditions.size())
        return;
    m_group->conditions.erase(m_group->conditions.begin() + qsizetype(index));
    if (m_refresh)
        m_refresh();
    resync();
}

void FilterWidget::editLeaf(size_t index)
{
    if (index >= m_group->conditions.size())
        return;
    // The sheet edits this clone. editCondition() stores the result in it just before calling the
    // callback below, so the group itself changes only on Save.
    auto copy = std::make_shared<FilterCondition>(m_group->conditions[index].clone());
    QPointer self(this);
    FilterCondition *group = m_group;
    std::shared_ptr<void> owner = m_owner;
    StageRefresh refresh = m_refresh;
    startDetached(editCondition(this, m_ctx, copy,
                      [self, owner, group, index, copy, refresh] {
                          // The list may have become shorter while the sheet was open, so the
                          // index is checked again. The captured owner keeps `group` valid even if
                          // this widget is gone, in which case only the redraw is skipped.
                          if (index < group->conditions.size())
                              group->conditions[index] = *copy;
                          if (refresh)
                              refresh();
                          if (self)
                              self->resync();
                      }),
        showFailureOn(this));
}

namespace {

// A frame of its own: the editor may be gone once the page has closed.
QCoro::Task<void> openThenResync(QPointer<FilterWidget> self, std::shared_ptr<void> owner,
    FilterCondition *group, StageContext ctx, StageRefresh refresh)
{
    // The arguments are held by value in this coroutine's frame, so they last until the page
    // closes. `self` is tested only afterwards, since the widget may have been destroyed during
    // the wait.
    co_await openConditionGroup(self, owner, group, std::move(ctx), std::move(refresh));
    if (self)
        self->resync();
}

} // namespace

void FilterWidget::openGroup(size_t index)
{
    if (index >= m_group->conditions.size())
        return;
    // The page works directly on the element inside this group's list, with no copy to put back.
    // The owner keeps the configuration alive but does not pin the element: while the page is
    // open, nothing may be added to or erased from this list.
    startDetached(openThenResync(this, m_owner, &m_group->conditions[index], m_ctx, m_refresh),
        showFailureOn(this));
}

StageEditor filterStageEditor()
{
    return {
        .render = [](std::shared_ptr<StageConfig> config, const StageContext &ctx,
                      StageRefresh refresh) -> QWidget * {
            // The cast is unchecked, so this editor must be given only a FilterConfig. The result
            // shares ownership with `config`, which is what keeps &filter->condition valid for as
            // long as the widget holds its owner.
            auto filter = std::static_pointer_cast<FilterConfig>(config);
            return new FilterWidget(
                filter, &filter->condition, ctx, { .refresh = std::move(refresh) });
        },
        .actions =
            [](std::shared_ptr<StageConfig> config, const StageContext &ctx, StageUpdate update) {
                // Both actions capture this pointer, so the group they add to stays alive even
                // when an action is triggered long after the list of actions was made.
                auto filter = std::static_pointer_cast<FilterConfig>(config);
                return std::vector<ScaffoldAction> {
                    { u"Add condition"_s,
                        [filter, ctx, update](QWidget *context) {
                            startDetached(
                                addCondition(context, ctx, filter, &filter->condition, update),
                                showFailureOn(context));
                            // The task above is not awaited, so this call does not wait for the
                            // user to finish adding. addCondition() receives `update` as well and
                            // can call it later.
                            update({});
                        } },
                    { u"Add condition group"_s,
                        [filter, ctx, update](QWidget *context) {
                            startDetached(
                                addConditionGroup(context, ctx, filter, &filter->condition, update),
                                showFailureOn(context));
                            update({});
                        } },
                };
            },
    };
}

} // namespace plenwick
