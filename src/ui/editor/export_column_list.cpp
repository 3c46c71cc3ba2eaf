/*
 * Shows column cards in a reorderable list and enlarges the dragged card's picture. setCards
 * records the cards by column id before handing them on, so a card left out later can still be
 * found by cardOf.
 */
#include "ui/editor/export_column_list.h"

#include "ui/editor/export_column.h"

namespace plenwick {

namespace {

constexpr int cardSpacing = 6;

QPixmap scaledCard(const QPixmap &card, int, double animation)
{
    const double scale = ReorderableList::easedScale(animation, ExportColumnList::liftedScale);
    const QSize size = (QSizeF(card.deviceIndependentSize()) * scale).toSize();
    // scaled takes device pixels: at full lift a 500 by 60 card becomes 510 by 61, or 1020 by 122
    // pixels on a display of ratio 2.
    return card.scaled(
        size * card.devicePixelRatio(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// The handle lookup casts each item unchecked, so items must be ExportColumn cards, as the
// parameter of setCards ensures.
ExportColumnList::ExportColumnList(std::function<void(int from, int to)> onMove, QWidget *parent) :
    ReorderableList(
        {
            .handleOf
            = [](QWidget *card) { return static_cast<ExportColumn *>(card)->dragHandle(); },
            .opensGap = false,
            .proxyShadow = false,
            .proxyName = QStringLiteral("dragged_card"),
        },
        parent)
{
    setObjectName(QStringLiteral("export_columns"));
    setSpacing(cardSpacing);
    setProxyDecorator(&scaledCard);
    connect(this, &ReorderableList::reordered, this, std::move(onMove));
}

void ExportColumnList::setCards(const std::vector<ExportColumn *> &cards)
{
    for (ExportColumn *card : cards)
        m_all.insert(card->columnId(), card);
    setItems(std::vector<QWidget *>(cards.begin(), cards.end()));
    m_cards = cards;
}

double ExportColumnList::dragScale() const
{
    return isDragging() ? easedScale(liftProgress(), liftedScale) : 1.0;
}

} // namespace plenwick
