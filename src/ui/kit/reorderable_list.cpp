#include "ui/kit/reorderable_list.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace plenwick {

ReorderableList::ReorderableList(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"reorderable_list"_s);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addStretch(1);
    m_lift = new QVariantAnimation(this);
    m_lift->setStartValue(0.0);
    m_lift->setEndValue(1.0);
    m_lift->setDuration(liftMilliseconds);
    connect(m_lift, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_animation = value.toDouble();
        paintProxy();
    });
}

ReorderableList::~ReorderableList() = default;

void ReorderableList::appendItem(QWidget *item)
{
    m_items.push_back(item);
    // Before the closing stretch.
    m_layout->insertWidget(m_layout->count() - 1, item);
    item->installEventFilter(this);
    for (QWidget *child : item->findChildren<QWidget *>())
        child->installEventFilter(this);
}

void ReorderableList::truncate(int count)
{
    while (int(m_items.size()) > count) {
        QWidget *item = m_items.back();
        m_items.pop_back();
        m_layout->removeWidget(item);
        delete item;
    }
}

QWidget *ReorderableList::itemAt(int index) const
{
    return index >= 0 && index < count() ? m_items[size_t(index)] : nullptr;
}

void ReorderableList::setSpacing(int spacing)
{
    m_layout->setSpacing(spacing);
}

int ReorderableList::indexOf(const QObject *object) const
{
    for (const QObject *at = object; at; at = at->parent()) {
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i] == at)
                return int(i);
        }
    }
    return -1;
}

bool ReorderableList::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pressIndex = indexOf(watched);
            m_pressPoint = mapFromGlobal(mouse->globalPosition().toPoint());
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint point = mapFromGlobal(mouse->globalPosition().toPoint());
        if (isDragging()) {
            follow(point);
            return true;
        }
        if (m_pressIndex >= 0 && (mouse->buttons() & Qt::LeftButton)
            && (point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            lift(m_pressIndex, point);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        m_pressIndex = -1;
        if (isDragging()) {
            // The release ends the drag; the item under it must not take it as a tap.
            drop();
            return true;
        }
        break;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() != Qt::AltModifier || isDragging())
            break;
        const int index = indexOf(watched);
        if (index < 0)
            break;
        if (key->key() == Qt::Key_Up && index > 0) {
            Q_EMIT reordered(index, index - 1);
            return true;
        }
        if (key->key() == Qt::Key_Down && index + 1 < count()) {
            Q_EMIT reordered(index, index + 2);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ReorderableList::mouseMoveEvent(QMouseEvent *event)
{
    if (isDragging())
        follow(mapFromGlobal(event->globalPosition().toPoint()));
}

void ReorderableList::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressIndex = -1;
    if (isDragging()) {
        drop();
        event->accept();
    }
}

void ReorderableList::lift(int index, QPoint pointer)
{
    QWidget *item = m_items[size_t(index)];
    m_centres.clear();
    for (QWidget *each : m_items)
        m_centres.push_back(each->geometry().center().y() + 0.5);
    m_dragIndex = index;
    m_pointer = pointer;
    m_grabOffset = pointer - item->geometry().topLeft();
    m_grab = item->grab();

    m_proxy = new QLabel(this);
    m_proxy->setObjectName(u"drag_proxy"_s);
    m_proxy->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *shadow = new QGraphicsDropShadowEffect(m_proxy);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 70));
    m_proxy->setGraphicsEffect(shadow);
    m_gap = new QSpacerItem(0, item->height(), QSizePolicy::Minimum, QSizePolicy::Fixed);
    item->hide();
    m_animation = 0;
    paintProxy();
    m_proxy->show();
    m_proxy->raise();
    // Moves and the release come to the list, wherever the pointer goes.
    grabMouse();
    m_lift->start();
    follow(pointer);
}

void ReorderableList::follow(QPoint pointer)
{
    m_pointer = pointer;
    placeProxy();
    QWidget *item = m_items[size_t(m_dragIndex)];
    placeGap(positionFor(pointer.y() - m_grabOffset.y() + item->height() / 2.0));
}

void ReorderableList::placeProxy()
{
    QWidget *item = m_items[size_t(m_dragIndex)];
    const QPoint topLeft(item->x(), m_pointer.y() - m_grabOffset.y());
    const QSize size = m_proxy->size();
    // The enlarged picture stays centred on where the item would be.
    m_proxy->move(topLeft.x() - (size.width() - item->width()) / 2,
        topLeft.y() - (size.height() - item->height()) / 2);
}

int ReorderableList::positionFor(double centre) const
{
    int above = 0;
    for (size_t i = 0; i < m_centres.size(); ++i) {
        if (int(i) != m_dragIndex && m_centres[i] < centre)
            ++above;
    }
    return above < m_dragIndex ? above : above + 1;
}

void ReorderableList::placeGap(int position)
{
    if (position == m_dropPosition)
        return;
    m_dropPosition = position;
    if (m_layout->indexOf(m_gap) >= 0)
        m_layout->removeItem(m_gap);
    // The lifted item keeps its (hidden) slot, so positions map to layout slots directly.
    m_layout->insertItem(position, m_gap);
    m_layout->invalidate();
}

void ReorderableList::paintProxy()
{
    if (!m_proxy)
        return;
    const QPixmap picture = m_decorator ? m_decorator(m_grab, m_dragIndex, m_animation) : m_grab;
    m_proxy->setPixmap(picture);
    m_proxy->resize(picture.deviceIndependentSize().toSize());
    placeProxy();
}

void ReorderableList::drop()
{
    const int from = m_dragIndex;
    const int position = m_dropPosition;
    releaseMouse();
    m_lift->stop();
    if (m_layout->indexOf(m_gap) >= 0)
        m_layout->removeItem(m_gap);
    delete m_gap;
    m_gap = nullptr;
    delete m_proxy;
    m_proxy = nullptr;
    m_items[size_t(from)]->show();
    m_dragIndex = -1;
    m_dropPosition = -1;
    m_grab = QPixmap();
    // Dropping where it was lifted moves nothing.
    if (position >= 0 && position != from && position != from + 1)
        Q_EMIT reordered(from, position);
}

} // namespace plenwick
