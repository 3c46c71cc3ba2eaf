/*
 * Draws a clickable stage-type card from a background it paints itself and child widgets laid out
 * on top. The children let mouse events through, so the button base class sees presses anywhere on
 * the card and turns them into `clicked`, which runs the callback. Hover is tracked in a flag by
 * the enter and leave handlers, and paintEvent combines it with the pressed and focus states.
 */
#include "ui/editor/custom_list_item_two.h"

#include "ui/editor/table_block.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/kit/theme_metrics.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int arrowSize = 20;

} // namespace

CustomListItemTwo::CustomListItemTwo(const QString &before, const QString &after,
    const QString &label, std::function<void()> onTap, QWidget *parent) :
    QAbstractButton(parent)
{
    // Kept in the button's own text, which label() returns. paintEvent does not draw it; the
    // QLabel below does.
    setText(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(cardHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(8);
    auto *title = new QLabel(label, this);
    title->setObjectName(u"stage_type_label"_s);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setFixedWidth(labelWidth);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(title);
    layout->addStretch(1);
    m_before = new TableBlockView(before, pictureSize, this);
    m_before->setObjectName(u"stage_type_before"_s);
    layout->addWidget(m_before);
    auto *arrow = new QLabel(this);
    // The pixmap is rendered once, at the device pixel ratio known during construction, and its
    // grey does not follow the colour scheme.
    arrow->setObjectName(u"stage_type_arrow"_s);
    arrow->setPixmap(kitIcon(u"double_arrow"_s, QColor(0x9E, 0x9E, 0x9E))
                         .pixmap(QSize(arrowSize, arrowSize), devicePixelRatioF()));
    layout->addWidget(arrow);
    m_after = new TableBlockView(after, pictureSize, this);
    m_after->setObjectName(u"stage_type_after"_s);
    layout->addWidget(m_after);
    for (QWidget *child : { static_cast<QWidget *>(m_before), static_cast<QWidget *>(m_after),
             static_cast<QWidget *>(arrow) })
        child->setAttribute(Qt::WA_TransparentForMouseEvents);

    // An empty callback is allowed; the card then reacts visually but does nothing.
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

QSize CustomListItemTwo::sizeHint() const
{
    // The 80 makes room for the two side margins of 16 and the gaps between items: 180 + 2 * 30 +
    // 20 + 80 = 340 wide.
    return { labelWidth + 2 * pictureSize.width() + arrowSize + 80, cardHeight };
}

void CustomListItemTwo::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = currentColorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so insetting by half a pixel keeps the 1 wide outline inside
    // the widget and sharp.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = QColor::fromRgba(scheme.surface);
    if (m_hovered || isDown())
        fill = QColor::fromRgba(scheme.surfaceContainerHigh);
    painter.setBrush(fill);
    QPen pen(QColor::fromRgba(hasFocus() ? scheme.primary : scheme.outlineVariant));
    pen.setWidthF(hasFocus() ? 2 : 1);
    painter.setPen(pen);
    painter.drawRoundedRect(frame, cardRadius, cardRadius);
}

void CustomListItemTwo::keyPressEvent(QKeyEvent *event)
{
    // Enter is turned into a click here and not passed on; other keys, Space among them, keep the
    // base class's handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void CustomListItemTwo::enterEvent(QEnterEvent *event)
{
    // The flag is only read while painting, so a change needs update() to become visible.
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CustomListItemTwo::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace plenwick
