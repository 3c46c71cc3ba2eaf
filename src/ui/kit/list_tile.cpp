/*
 * Lays out a clickable row and keeps its texts, accessible names and colours in step. Mouse clicks
 * arrive through the press and release handlers, and makePressable is given a callback that emits
 * the same clicked signal. Hovering sets a flag that paintEvent turns into a tint.
 */
#include "ui/kit/list_tile.h"

#include "ui/kit/plain_label.h"
#include "ui/kit/pressable.h"
#include "ui/kit/theme.h"
#include "ui/kit/theme_metrics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace plenwick {

using namespace Qt::StringLiterals;

ListTile::ListTile(const QString &title, const QString &subtitle, QWidget *leading,
    QWidget *trailing, QWidget *parent) :
    QWidget(parent),
    m_trailing(trailing)
{
    setObjectName(u"list_tile"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(16);
    if (leading)
        row->addWidget(leading, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = plainLabel(title, this);
    m_title->setObjectName(u"tile_title"_s);
    m_subtitle = plainLabel(subtitle, this);
    m_subtitle->setObjectName(u"tile_subtitle"_s);
    m_subtitle->setWordWrap(true);
    QFont font = m_title->font();
    font.setPointSizeF(font.pointSizeF() * tileTitleScale);
    m_title->setFont(font);
    m_subtitle->setStyleSheet(
        u"color: %1;"_s.arg(QColor::fromRgba(currentColorScheme().onSurfaceVariant).name()));
    // Hidden when empty, so the title alone is centred in the row.
    m_subtitle->setVisible(!subtitle.isEmpty());
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    // The texts take the spare width, which pushes the trailing widget to the right edge.
    row->addLayout(texts, 1);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    makePressable(this, [this] { Q_EMIT clicked(); });
}

QString ListTile::title() const
{
    return m_title->text();
}

QString ListTile::subtitle() const
{
    return m_subtitle->text();
}

void ListTile::setTitle(const QString &title)
{
    // A name given apart from the title stays.
    if (accessibleName() == m_title->text())
        setAccessibleName(title);
    m_title->setText(title);
}

void ListTile::setSubtitle(const QString &subtitle)
{
    if (accessibleDescription() == m_subtitle->text())
        setAccessibleDescription(subtitle);
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void ListTile::setTitleRed(bool red)
{
    m_titleRed = red;
    // The colour is read once, here; a later theme change needs another call. An empty style sheet
    // returns the title to its inherited colour.
    m_title->setStyleSheet(
        red ? u"color: %1;"_s.arg(QColor::fromRgba(currentColorScheme().error).name()) : QString());
}

void ListTile::setSubtitleRed(bool red)
{
    m_subtitleRed = red;
    const ColorScheme &scheme = currentColorScheme();
    m_subtitle->setStyleSheet(
        u"color: %1;"_s.arg(QColor::fromRgba(red ? scheme.error : scheme.onSurfaceVariant).name()));
}

void ListTile::mousePressEvent(QMouseEvent *event)
{
    // QWidget ignores a press by default and passes it to the parent. Accepting it makes the
    // release come here.
    event->accept();
}

void ListTile::mouseReleaseEvent(QMouseEvent *event)
{
    // Dragging off the tile before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void ListTile::paintEvent(QPaintEvent *)
{
    if (!m_hovered)
        return;
    QPainter painter(this);
    QColor hover = QColor::fromRgba(currentColorScheme().onSurface);
    // Nearly transparent, so the background still shows through.
    hover.setAlphaF(0.08);
    painter.fillRect(rect(), hover);
}

void ListTile::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void ListTile::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

} // namespace plenwick
