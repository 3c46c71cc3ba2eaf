#pragma once

#include <QAbstractButton>
#include <QString>
#include <functional>

namespace plenwick {

class TableBlockView;

// One stage-type card: the label in bold on the left, then the before picture, a grey
// double arrow and the after picture. 80 high, rounded, outlined; a tap (or Enter or Space
// while it has the focus) anywhere on it calls onTap.
class CustomListItemTwo : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int cardHeight = 80;
    static constexpr int labelWidth = 180;
    static constexpr QSize pictureSize { 30, 26 };

    CustomListItemTwo(const QString &before, const QString &after, const QString &label,
        std::function<void()> onTap, QWidget *parent = nullptr);

    TableBlockView *before() const { return m_before; }
    TableBlockView *after() const { return m_after; }
    QString label() const { return text(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    TableBlockView *m_before;
    TableBlockView *m_after;
    bool m_hovered = false;
};

} // namespace plenwick
