/*
 * Shows the keys of a sort config as cards and lets the user edit, delete or add them. The cards
 * hold only an index into the shared config, so a change to the list is followed by resync(),
 * which throws the cards away and builds them again. Edits and deletions report through the
 * StageRefresh callback, while the "Add condition" action works without the widget and reports
 * through StageUpdate. Both end in the settings page's refresh(), which calls resync() here by
 * name.
 */
#include "ui/editor/sort_widget.h"

#include "ui/editor/sort_key_sheet.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/list_tile.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/theme.h"
#include "ui/kit/theme_metrics.h"
#include "ui/models/stage_tile_texts.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr double hintHeight = 0.7;
constexpr int cardWidth = 240;
constexpr int iconSize = 20;

// The arguments are taken by value so that they live in the coroutine's frame while the sheet is
// open. The update carries no change because addSortBy() has already appended the key; it also
// runs after a cancelled sheet, where it merely redraws.
QCoro::Task<void> addThenUpdate(
    QWidget *context, StageContext ctx, std::shared_ptr<SortConfig> config, StageUpdate update)
{
    co_await addSortBy(context, std::move(ctx), std::move(config));
    update({});
}

} // namespace

SortWidget::SortWidget(
    std::shared_ptr<SortConfig> config, StageContext ctx, StageRefresh refresh, QWidget *parent) :
    QWidget(parent),
    m_config(std::move(config)), m_ctx(std::move(ctx)), m_refresh(std::move(refresh))
{
    setObjectName(u"sort_widget"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    m_cards = new QWidget(this);
    m_flow = new FlowLayout(m_cards, 8, 8);
    m_flow->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_cards);
    m_hint = new QLabel(u"Tap + to add a sort condition."_s, this);
    m_hint->setObjectName(u"sort_hint"_s);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setStyleSheet(
        u"color: %1;"_s.arg(QColor::fromRgba(currentColorScheme().onSurfaceVariant).name()));
    layout->addWidget(m_hint);
    layout->addStretch(1);
    resync();
}

// Must not call m_refresh: the page's refresh() invokes this slot, so the two would call each
// other without end.
void SortWidget::resync()
{
    // A click on a card's delete button leads here while that button is still emitting its signal,
    // so the card is deleted later rather than at once. Hiding it keeps it from showing until
    // then. The layout item is separate from its widget and belongs to the caller after takeAt(),
    // hence its own delete.
    while (QLayoutItem *item = m_flow->takeAt(0)) {
        if (QWidget *card = item->widget()) {
            card->hide();
            card->deleteLater();
        }
        delete item;
    }
    const ColorScheme &scheme = currentColorScheme();
    for (size_t i = 0; i < m_config->conditions.size(); ++i) {
        const TileText text = sortKeyTile(m_config->conditions[i], m_ctx);
        const QString number = QString::number(i);
        auto *card = new QFrame(m_cards);
        card->setObjectName(u"sort_card_"_s + number);
        // Naming the card in the selector keeps the border off nested frames, labels included,
        // since QLabel is a QFrame too.
        card->setStyleSheet(
            u"QFrame#%1 { border: 1px solid %2; border-radius: %3px; }"_s
                .arg(card->objectName(), QColor::fromRgba(scheme.outlineVariant).name())
                .arg(cardRadius));
        card->setFixedWidth(cardWidth);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(0, 0, 0, 0);
        auto *remove = new QPushButton(card);
        remove->setObjectName(u"sort_key_delete_"_s + number);
        remove->setFlat(true);
        remove->setIcon(kitIcon(u"delete"_s, QColor::fromRgba(scheme.error)));
        remove->setIconSize({ iconSize, iconSize });
        remove->setToolTip(u"Delete"_s);
        remove->setAccessibleName(u"Delete"_s);
        auto *tile = new ListTile(text.title, text.subtitle, nullptr, remove, card);
        tile->setObjectName(u"sort_key_"_s + number);
        tile->setTitleRed(text.titleRed);
        tile->setAccessibleName(text.title);
        column->addWidget(tile);
        // The index is captured by value and holds only for the present list: once key 0 is
        // removed, the former key 1 needs a card with index 0, which the rebuild gives it.
        connect(remove, &QPushButton::clicked, this, [this, i] { this->remove(i); });
        connect(tile, &ListTile::clicked, this, [this, i] { edit(i); });
        m_flow->addWidget(card);
    }
    const bool empty = m_config->conditions.empty();
    m_cards->setVisible(!empty);
    m_hint->setVisible(empty);
    // Keeps the hint near the middle of the page: a window 800 high gives it at least 560.
    if (empty)
        m_hint->setMinimumHeight(int((window() ? window()->height() : 600) * hintHeight));
}

void SortWidget::remove(size_t index)
{
    // A card waiting for deletion still carries its old index, which may now lie past the end.
    if (index >= m_config->conditions.size())
        return;
    m_config->conditions.erase(m_config->conditions.begin() + qsizetype(index));
    if (m_refresh)
        m_refresh();
    resync();
}

void SortWidget::edit(size_t index)
{
    if (index >= m_config->conditions.size())
        return;
    auto copy = std::make_shared<SortBy>(m_config->conditions[index]);
    QPointer self(this);
    // The config and the callback are held apart from the widget, so a Save still reaches the
    // stage if the widget has been replaced or closed while the sheet was open.
    const std::shared_ptr<SortConfig> config = m_config;
    const StageRefresh refresh = m_refresh;
    startDetached(editSortBy(this, m_ctx, copy,
                      [self, config, index, copy, refresh] {
                          // The list may have shrunk while the sheet was open; the edit is then
                          // dropped, but the page is still refreshed.
                          if (index < config->conditions.size())
                              config->conditions[index] = *copy;
                          if (refresh)
                              refresh();
                          if (self)
                              self->resync();
                      }),
        showFailureOn(this));
}

StageEditor sortStageEditor()
{
    return {
        .render = [](std::shared_ptr<StageConfig> config, const StageContext &ctx,
                      StageRefresh refresh) -> QWidget * {
            return new SortWidget(
                std::static_pointer_cast<SortConfig>(config), ctx, std::move(refresh));
        },
        .actions =
            [](std::shared_ptr<StageConfig> config, const StageContext &ctx, StageUpdate update) {
                // The cast is unchecked, so this editor may only be given the config of a sort
                // stage.
                auto sort = std::static_pointer_cast<SortConfig>(config);
                return std::vector<ScaffoldAction> {
                    { u"Add condition"_s,
                        [sort, ctx, update](QWidget *context) {
                            startDetached(
                                addThenUpdate(context, ctx, sort, update), showFailureOn(context));
                        } },
                };
            },
    };
}

} // namespace plenwick
