#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QSpacerItem;
class QVBoxLayout;
class QVariantAnimation;

namespace plenwick {

// A column of item widgets that the user puts in a new order by dragging one: a press and a
// move past the platform's start distance lift the item, a picture of it (the proxy) follows
// the pointer while a gap opens where it would land, and the release drops it there. With an
// item's control focused, Alt+Up and Alt+Down move it by one.
//
// With a handle (see ReorderableListOptions) only a press on an item's handle lifts it, at
// once, and Up and Down on the focused handle move it.
//
// The list itself changes nothing: `reordered(from, dropPosition)` tells the owner, who
// moves its data and gives the list its items anew. The drop position counts the lifted item
// among the items as they were (dropping the first of three after the second gives 2), so
// an owner moving forward takes one off it.
class ReorderableList : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool dragging READ isDragging)
    Q_PROPERTY(int dropPosition READ dropPosition)
public:
    // The proxy's picture for the lifted item: its grab, at `animation` (0 on lifting, 1
    // once lifted).
    using ProxyDecorator = std::function<QPixmap(const QPixmap &item, int index, double animation)>;

    struct Options {
        // The part of an item that lifts it; none: the whole item, past the start distance.
        std::function<QWidget *(QWidget *item)> handleOf;
        // Whether the lifted item leaves a gap that follows the pointer; without, it holds
        // its place (as it looked when lifted) until the drop.
        bool opensGap = true;
        bool proxyShadow = true;
        QString proxyName = QStringLiteral("drag_proxy");
    };

    static constexpr int liftMilliseconds = 150;

    explicit ReorderableList(QWidget *parent = nullptr);
    explicit ReorderableList(Options options, QWidget *parent = nullptr);
    ~ReorderableList() override;

    // Appends one item (the list owns it); items are laid out in order, `spacing` apart.
    void appendItem(QWidget *item);
    // Removes and deletes the items from `count` on.
    void truncate(int count);
    // Shows these items in this order (the list owns them). Items it held that are left out
    // are hidden and kept, for the owner to give again. A drag in progress is dropped where
    // it was lifted: it belongs to the order it started on.
    void setItems(const std::vector<QWidget *> &items);
    int count() const { return int(m_items.size()); }
    QWidget *itemAt(int index) const;
    void setSpacing(int spacing);
    void setProxyDecorator(ProxyDecorator decorator) { m_decorator = std::move(decorator); }

    bool isDragging() const { return m_dragIndex >= 0; }
    int dragIndex() const { return m_dragIndex; }
    int dropPosition() const { return m_dropPosition; }
    // How far the lift has run, 0 to 1 (0 when not dragging).
    double liftProgress() const { return isDragging() ? m_animation : 0.0; }
    // The proxy (objectName from the options), shown while dragging.
    QLabel *proxy() const { return m_proxy; }

    // The scale of a proxy growing to `lifted` on an eased curve, at `animation` (0 to 1).
    static double easedScale(double animation, double lifted);

Q_SIGNALS:
    void reordered(int from, int dropPosition);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void adopt(QWidget *item);
    int indexOf(const QObject *object) const;
    int indexOfHandle(const QObject *object) const;
    bool moveByKey(QObject *watched, QKeyEvent *key);
    void lift(int index, QPoint pointer);
    void follow(QPoint pointer);
    void drop();
    void cancelDrag();
    void placeGap(int position);
    void paintProxy();
    void placeProxy();
    int positionFor(double centre) const;

    Options m_options;
    QVBoxLayout *m_layout = nullptr;
    std::vector<QWidget *> m_items;
    ProxyDecorator m_decorator;

    int m_pressIndex = -1;
    QPoint m_pressPoint; // in the list's coordinates
    int m_dragIndex = -1;
    int m_dropPosition = -1;
    QPoint m_grabOffset; // the pointer within the item when it was lifted
    QPoint m_pointer; // the last pointer position of the drag
    std::vector<double> m_centres; // of the items as they lay when the drag began
    QPixmap m_grab;
    double m_animation = 0;
    QLabel *m_proxy = nullptr;
    QSpacerItem *m_gap = nullptr;
    QVariantAnimation *m_lift = nullptr;
};

} // namespace plenwick
