#pragma once

#include "ui/kit/reorderable_list.h"

#include <QHash>
#include <functional>
#include <vector>

namespace plenwick {

class ExportColumn;

// The export page's column cards, reordered by dragging a card's handle: the card's picture
// follows the pointer, scaled up to 1.02 on an eased curve, and on release onMove receives
// the card's position and the drop position (the gap index, counted before the move).
class ExportColumnList : public ReorderableList {
    Q_OBJECT
    Q_PROPERTY(double dragScale READ dragScale)
public:
    explicit ExportColumnList(
        std::function<void(int from, int to)> onMove, QWidget *parent = nullptr);

    // Shows these cards in this order. Cards left out are hidden and kept: a column that
    // comes back (a table switched there and back) gets its card again.
    void setCards(const std::vector<ExportColumn *> &cards);
    const std::vector<ExportColumn *> &cards() const { return m_cards; }
    // The card of a column, shown or kept; null when none was made.
    ExportColumn *cardOf(const QString &columnId) const { return m_all.value(columnId); }
    double dragScale() const;

    static constexpr double liftedScale = 1.02;

private:
    std::vector<ExportColumn *> m_cards;
    QHash<QString, ExportColumn *> m_all;
};

} // namespace plenwick
