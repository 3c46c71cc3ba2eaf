#pragma once

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QVariantAnimation;
class QVBoxLayout;

namespace plenwick {

class ExportColumn;

// The export page's column cards, reordered by dragging a card's handle: the card's picture
// follows the pointer, scaled up to 1.02 on an eased curve, and on release onMove receives
// the card's position and the drop position (the gap index, counted before the move).
class ExportColumnList : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool dragging READ isDragging)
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
    bool isDragging() const { return m_dragged >= 0; }
    double dragScale() const { return m_scale; }

    static constexpr double liftedScale = 1.02;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startDrag(int index, QPoint globalPos);
    void followDrag(QPoint globalPos);
    void endDrag();
    void cancelDrag();
    int dropPosition() const;
    void drawLifted();

    std::function<void(int, int)> m_onMove;
    QVBoxLayout *m_layout = nullptr;
    std::vector<ExportColumn *> m_cards;
    QHash<QString, ExportColumn *> m_all;
    int m_dragged = -1;
    int m_grabOffset = 0; // pointer y inside the card at the press
    int m_pointerY = 0; // in this widget
    double m_scale = 1.0;
    QPixmap m_picture;
    QLabel *m_lifted = nullptr;
    QPointer<QVariantAnimation> m_animation;
};

} // namespace plenwick
