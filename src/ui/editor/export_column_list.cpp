#include "ui/editor/export_column_list.h"

#include "ui/editor/export_column.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSet>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace plenwick {

namespace {

constexpr int liftMilliseconds = 150;
constexpr int cardSpacing = 6;

} // namespace

ExportColumnList::ExportColumnList(std::function<void(int from, int to)> onMove, QWidget *parent) :
    QWidget(parent), m_onMove(std::move(onMove))
{
    setObjectName(QStringLiteral("export_columns"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(cardSpacing);
    m_lifted = new QLabel(this);
    m_lifted->setObjectName(QStringLiteral("dragged_card"));
    m_lifted->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_lifted->hide();
}

void ExportColumnList::setCards(const std::vector<ExportColumn *> &cards)
{
    // A drag in progress belongs to the order it started on.
    if (m_dragged >= 0)
        cancelDrag();
    // Every show, hide and move would lay the column out again: once at the end is enough.
    m_layout->setEnabled(false);
    QSet<ExportColumn *> shown;
    shown.reserve(qsizetype(cards.size()));
    for (size_t i = 0; i < cards.size(); ++i) {
        ExportColumn *card = cards[i];
        shown.insert(card);
        if (!m_all.contains(card->columnId())) {
            m_all.insert(card->columnId(), card);
            card->setParent(this);
            card->dragHandle()->installEventFilter(this);
        }
        // Kept cards already stand in order; only the moved ones are placed again.
        QLayoutItem *at = m_layout->itemAt(int(i));
        if (!at || at->widget() != card) {
            m_layout->removeWidget(card);
            m_layout->insertWidget(int(i), card);
        }
    }
    for (ExportColumn *card : std::as_const(m_all)) {
        if (!shown.contains(card))
            card->hide();
    }
    for (ExportColumn *card : cards)
        card->show();
    m_cards = cards;
    m_layout->setEnabled(true);
    m_layout->invalidate();
}

bool ExportColumnList::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if (type == QEvent::KeyPress) {
        // Up and Down on a focused handle move its card by one place, as a drag would.
        const auto found = std::find_if(m_cards.begin(), m_cards.end(),
            [watched](ExportColumn *card) { return card->dragHandle() == watched; });
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (found == m_cards.end() || (key != Qt::Key_Up && key != Qt::Key_Down))
            return QWidget::eventFilter(watched, event);
        const int index = int(found - m_cards.begin());
        const int to = key == Qt::Key_Up ? index - 1 : index + 2;
        if (m_onMove && to >= 0 && to <= int(m_cards.size()))
            m_onMove(index, to);
        return true;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove
        && type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint global = mouse->globalPosition().toPoint();
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        const auto found = std::find_if(m_cards.begin(), m_cards.end(),
            [watched](ExportColumn *card) { return card->dragHandle() == watched; });
        if (found == m_cards.end())
            return false;
        startDrag(int(found - m_cards.begin()), global);
        return true;
    }
    if (m_dragged < 0)
        return false;
    if (type == QEvent::MouseMove)
        followDrag(global);
    else if (mouse->button() == Qt::LeftButton)
        endDrag();
    return true;
}

void ExportColumnList::startDrag(int index, QPoint globalPos)
{
    ExportColumn *card = m_cards[size_t(index)];
    m_dragged = index;
    m_pointerY = mapFromGlobal(globalPos).y();
    m_grabOffset = m_pointerY - card->y();
    m_picture = card->grab();
    m_scale = 1.0;
    drawLifted();
    m_lifted->show();
    m_lifted->raise();
    // The card keeps its place in the column while its picture moves.
    card->setUpdatesEnabled(false);
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(1.0);
    animation->setEndValue(liftedScale);
    animation->setDuration(liftMilliseconds);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scale = value.toDouble();
        drawLifted();
    });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ExportColumnList::drawLifted()
{
    if (m_dragged < 0 || m_picture.isNull())
        return;
    const QSize size = (QSizeF(m_picture.deviceIndependentSize()) * m_scale).toSize();
    m_lifted->setPixmap(m_picture.scaled(
        size * m_picture.devicePixelRatio(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_lifted->resize(size);
    const ExportColumn *card = m_cards[size_t(m_dragged)];
    const int top = m_pointerY - m_grabOffset;
    m_lifted->move(
        card->x() - (size.width() - card->width()) / 2, top - (size.height() - card->height()) / 2);
}

void ExportColumnList::followDrag(QPoint globalPos)
{
    m_pointerY = mapFromGlobal(globalPos).y();
    drawLifted();
}

int ExportColumnList::dropPosition() const
{
    // The gap below every card whose middle the dragged card's middle has passed.
    const ExportColumn *dragged = m_cards[size_t(m_dragged)];
    const int middle = m_pointerY - m_grabOffset + dragged->height() / 2;
    int position = 0;
    for (size_t i = 0; i < m_cards.size(); ++i) {
        const QRect box = m_cards[i]->geometry();
        if (middle > box.center().y())
            position = int(i) + 1;
    }
    // Over its own place the card stays: the gap just below it is the same place.
    return position;
}

void ExportColumnList::cancelDrag()
{
    if (m_animation)
        m_animation->stop();
    if (m_dragged >= 0 && m_dragged < int(m_cards.size()))
        m_cards[size_t(m_dragged)]->setUpdatesEnabled(true);
    m_dragged = -1;
    m_scale = 1.0;
    m_lifted->hide();
    m_picture = QPixmap();
}

void ExportColumnList::endDrag()
{
    const int from = m_dragged;
    const int to = dropPosition();
    cancelDrag();
    if (m_onMove && to != from && to != from + 1)
        m_onMove(from, to);
}

} // namespace plenwick
