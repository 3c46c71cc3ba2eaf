/*
 * Edits a group stage: its mode, count, group columns and aggregations, plus the page actions that
 * add columns and aggregations. The widget works directly on a shared GroupConfig, and resync
 * redraws the mode-dependent parts and the two lists from it. An edit of the lists or the mode
 * follows one order: change the config, call the refresh callback, then resync. Dialogs run as
 * detached coroutines that may outlive the widget, so they hold the config by shared pointer and
 * the widget by QPointer.
 */
#include "ui/editor/group_widget.h"

#include "ui/editor/aggregation_sheet.h"
#include "ui/editor/group_mode_sheet.h"
#include "ui/kit/buttons.h"
#include "ui/kit/column_selector.h"
#include "ui/kit/icons.h"
#include "ui/kit/list_tile.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/kit/theme.h"
#include "ui/models/stage_tile_texts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int iconSize = 20;

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setContentsMargins(4, 8, 4, 0);
    return label;
}

// Limiting the length bounds the number: nine digits give at most 999999999, which toLongLong
// converts without overflow.
OutlinedTextField *countField(const QString &label, const QString &key, QWidget *parent)
{
    auto *field = new OutlinedTextField({ .label = label, .digitsOnly = true }, parent);
    field->setObjectName(key);
    field->setAccessibleName(label);
    field->lineEdit()->setMaxLength(GroupWidget::maxDigits);
    return field;
}

// Empties a layout whose tiles may be in the middle of a click: a delete button's handler reaches
// this through resync. Deleting the widgets at once would destroy the signal's sender, so they are
// hidden now and deleted from the event loop. takeAt hands over the layout item, which does not
// own its widget and is deleted separately.
void clearLayout(QVBoxLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

// A free function rather than a member, so that all it needs after the wait lives in its own
// frame: the config, the callback and a guarded pointer to the widget.
QCoro::Task<void> modeThenRefresh(QPointer<GroupWidget> self, bool wide,
    std::shared_ptr<GroupConfig> config, StageRefresh refresh)
{
    co_await showGroupModeSheet(self, wide, config);
    // However the sheet closed: the page's actions follow the mode.
    if (refresh)
        refresh();
    // The widget may have been destroyed while the sheet was open or by the refresh just above.
    if (self)
        self->resync();
}

} // namespace

GroupWidget::GroupWidget(
    std::shared_ptr<GroupConfig> config, StageContext ctx, StageRefresh refresh, QWidget *parent) :
    QWidget(parent),
    m_config(std::move(config)), m_ctx(std::move(ctx)), m_refresh(std::move(refresh))
{
    setObjectName(u"group_widget"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);

    auto *modeRow = new QHBoxLayout;
    m_modeText = new QLabel(this);
    m_modeText->setObjectName(u"group_mode_text"_s);
    modeRow->addWidget(m_modeText);
    auto *change = makeButton(u"Change"_s, ButtonVariant::text, this);
    change->setObjectName(u"group_mode_change"_s);
    connect(change, &QPushButton::clicked, this, &GroupWidget::changeMode);
    modeRow->addWidget(change);
    modeRow->addStretch(1);
    layout->addLayout(modeRow);

    // An empty text keeps the stored number; nothing else follows a count.
    m_limit = countField(u"Limit"_s, u"group_limit"_s, this);
    connect(m_limit, &OutlinedTextField::textChanged, this, [this](const QString &text) {
        if (!text.isEmpty())
            m_config->limit = text.toLongLong();
    });
    layout->addWidget(m_limit);
    m_expandCount = countField(u"Expand count"_s, u"group_expand_count"_s, this);
    connect(m_expandCount, &OutlinedTextField::textChanged, this, [this](const QString &text) {
        if (!text.isEmpty())
            m_config->expandCount = text.toLongLong();
    });
    layout->addWidget(m_expandCount);

    m_columnsHeading = heading(u"Group columns"_s, this);
    layout->addWidget(m_columnsHeading);
    // Left empty here; resync fills it with one tile per group column, as it does m_aggs with the
    // aggregations.
    m_columns = new QVBoxLayout;
    m_columns->setSpacing(2);
    layout->addLayout(m_columns);
    m_columnsHint = new QLabel(u"Tap + to add group columns"_s, this);
    m_columnsHint->setObjectName(u"group_columns_hint"_s);
    m_columnsHint->setAlignment(Qt::AlignCenter);
    m_columnsHint->setContentsMargins(0, 24, 0, 24);
    layout->addWidget(m_columnsHint);

    m_aggsHeading = heading(u"Aggregations"_s, this);
    layout->addWidget(m_aggsHeading);
    m_aggs = new QVBoxLayout;
    m_aggs->setSpacing(2);
    layout->addLayout(m_aggs);
    layout->addStretch(1);

    // The counts are put into the fields only here. resync shows or hides the fields but leaves
    // their text alone, so a redraw does not disturb what is being typed.
    m_limit->setText(QString::number(m_config->limit));
    m_expandCount->setText(QString::number(m_config->expandCount));
    resync();
}

void GroupWidget::mousePressEvent(QMouseEvent *event)
{
    // Focus is dropped only when it lies inside this widget; a focused field elsewhere in the
    // application keeps it.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    QWidget::mousePressEvent(event);
}

// Builds one row with its delete button. Both callbacks are connected with this widget as context,
// so they stop when it is destroyed.
QWidget *GroupWidget::tile(const QString &key, const QString &title, const QString &subtitle,
    bool titleRed, bool subtitleRed, std::function<void()> onDelete, std::function<void()> onTap)
{
    auto *remove = new QPushButton(this);
    // Puts "_delete" before the index: "group_column_3" splits at the last underscore into
    // "group_column" and "3" and becomes "group_column_delete_3".
    remove->setObjectName(key.section(u'_', 0, -2) + u"_delete_"_s + key.section(u'_', -1));
    remove->setFlat(true);
    remove->setIcon(kitIcon(u"delete"_s, QColor::fromRgba(currentColorScheme().error)));
    remove->setIconSize({ iconSize, iconSize });
    remove->setToolTip(u"Delete"_s);
    remove->setAccessibleName(u"Delete"_s);
    auto *entry = new ListTile(title, subtitle, nullptr, remove, this);
    entry->setObjectName(key);
    entry->setTitleRed(titleRed);
    entry->setSubtitleRed(subtitleRed);
    entry->setAccessibleName(title);
    connect(remove, &QPushButton::clicked, this, std::move(onDelete));
    // Group columns pass no tap handler. Connecting an empty std::function would throw when the
    // tile is clicked.
    if (onTap)
        connect(entry, &ListTile::clicked, this, std::move(onTap));
    return entry;
}

// Rebuilds both lists from the config instead of patching them, because each tile's handlers carry
// the index it was built with. After entry 1 of three is removed, the former entry 2 needs a tile
// that says 1. Call it after any change to the mode, the group columns or the aggregations.
void GroupWidget::resync()
{
    const GroupMode mode = m_config->mode;
    m_modeText->setText(u"Current mode: "_s + groupModeDisplay(mode));
    m_limit->setVisible(mode == GroupMode::topn);
    m_expandCount->setVisible(mode == GroupMode::expand);

    clearLayout(m_columns);
    const bool hasColumns = !m_config->byColumns.isEmpty();
    m_columnsHeading->setVisible(hasColumns);
    // The hint speaks of a + button and is left out in the wide layout, even with no columns.
    m_columnsHint->setVisible(!hasColumns && !m_ctx.wide);
    for (qsizetype i = 0; i < m_config->byColumns.size(); ++i) {
        const TileText text = groupColumnTile(m_config->byColumns[i], m_ctx);
        m_columns->addWidget(
            tile(u"group_column_"_s + QString::number(i), text.title, {}, text.titleRed, false,
                [this, i] {
                    // The index dates from when the tile was built; if the list has shrunk since,
                    // the click does nothing.
                    if (i >= m_config->byColumns.size())
                        return;
                    m_config->byColumns.removeAt(i);
                    if (m_refresh)
                        m_refresh();
                    resync();
                },
                {}));
    }

    clearLayout(m_aggs);
    // In topn the aggregations are only hidden. They stay in the config and come back when the
    // mode changes again.
    const bool aggsShown = mode != GroupMode::topn && !m_config->aggs.empty();
    m_aggsHeading->setVisible(aggsShown);
    if (!aggsShown)
        return;
    for (size_t i = 0; i < m_config->aggs.size(); ++i) {
        const TileText text = aggregationTile(m_config->aggs[i], m_ctx);
        m_aggs->addWidget(tile(
            u"aggregation_"_s + QString::number(i), text.title, text.subtitle, false,
            text.subtitleRed,
            [this, i] {
                if (i >= m_config->aggs.size())
                    return;
                m_config->aggs.erase(m_config->aggs.begin() + qsizetype(i));
                if (m_refresh)
                    m_refresh();
                resync();
            },
            [this, i] { editAggregationAt(i); }));
    }
}

// Copies of the config and callback go into the coroutine, so the refresh still runs if this
// widget is gone when the sheet closes.
void GroupWidget::changeMode()
{
    startDetached(modeThenRefresh(this, m_ctx.wide, m_config, m_refresh), showFailureOn(this));
}

void GroupWidget::editAggregationAt(size_t index)
{
    if (index >= m_config->aggs.size())
        return;
    // The editor works on a copy, so the stored aggregation stays as it is until the callback
    // below writes the copy back.
    auto copy = std::make_shared<AggColumn>(m_config->aggs[index]);
    // The callback captures these instead of this: with the widget gone, the edit is still stored
    // and refreshed, and only the redraw is skipped.
    QPointer self(this);
    const std::shared_ptr<GroupConfig> config = m_config;
    const StageRefresh refresh = m_refresh;
    startDetached(editAggregation(this, m_ctx, copy,
                      [self, config, index, copy, refresh] {
                          // Checked again because aggregations may have been removed while the
                          // editor was open.
                          if (index < config->aggs.size())
                              config->aggs[index] = *copy;
                          if (refresh)
                              refresh();
                          if (self)
                              self->resync();
                      }),
        showFailureOn(this));
}

// Compares by column id and keeps the context's order: with columns a, b, c and b already grouped,
// the list offers a and c. The list is computed once, before the sheet is shown.
void pickGroupColumn(QWidget *context, const StageContext &ctx, std::shared_ptr<GroupConfig> config,
    std::function<void()> onPicked)
{
    ColumnList free;
    for (const ColumnPtr &column : ctx.columns) {
        if (!config->byColumns.contains(column->id))
            free.push_back(column);
    }
    showColumnSelectSheet(free, context,
        [config, onPicked](const ColumnPtr &column) {
            // A null column means nothing was picked: the config stays as it is and onPicked is
            // not called.
            if (!column)
                return;
            config->byColumns.append(column->id);
            if (onPicked)
                onPicked();
        },
        { .showType = true, .wide = ctx.wide });
}

// Both functions cast the config without a runtime check, so this editor must only be given a
// stage whose config is a GroupConfig.
StageEditor groupStageEditor()
{
    return {
        .render = [](std::shared_ptr<StageConfig> config, const StageContext &ctx,
                      StageRefresh refresh) -> QWidget * {
            return new GroupWidget(
                std::static_pointer_cast<GroupConfig>(config), ctx, std::move(refresh));
        },
        .actions =
            [](std::shared_ptr<StageConfig> config, const StageContext &ctx, StageUpdate update) {
                auto group = std::static_pointer_cast<GroupConfig>(config);
                std::vector<ScaffoldAction> actions {
                    { u"Add group column"_s,
                        [group, ctx, update](QWidget *context) {
                            // The column is already in the config at this point, so update gets an
                            // empty change. The aggregation action below differs: it passes its
                            // change to update as a function.
                            pickGroupColumn(context, ctx, group, [update] { update({}); });
                        } },
                };
                // The mode is read when the list of actions is built, so the list has to be built
                // anew after a mode change. That is why the mode sheet is followed by a refresh.
                if (group->mode == GroupMode::aggregation) {
                    actions.push_back(
                        { u"Add aggregation"_s, [group, ctx, update](QWidget *context) {
                             // A draft outside the config, starting with the operator first. It is
                             // appended only through the editor's callback, so without that call
                             // no half-filled entry is left behind.
                             auto created = std::make_shared<AggColumn>(
                                 QString(), GroupOperator::first, QString());
                             startDetached(editAggregation(context, ctx, created,
                                               [group, created, update] {
                                                   update([group, created] {
                                                       group->aggs.push_back(*created);
                                                   });
                                               }),
                                 showFailureOn(context));
                         } });
                }
                return actions;
            },
    };
}

} // namespace plenwick
