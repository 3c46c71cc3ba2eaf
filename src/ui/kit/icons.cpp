#include "ui/kit/icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>
#include <map>

namespace plenwick {

using namespace Qt::StringLiterals;

namespace {

// Each icon draws itself on a 24 by 24 grid; the engine scales it to the size asked for.
using Drawing = std::function<void(QPainter &painter, const QColor &colour)>;

QPen strokeOf(const QColor &colour, double width = 2.0)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void drawPlay(QPainter &painter, const QColor &colour)
{
    QPainterPath path;
    path.moveTo(8, 5);
    path.lineTo(19, 12);
    path.lineTo(8, 19);
    path.closeSubpath();
    painter.setPen(strokeOf(colour, 1.5));
    painter.setBrush(colour);
    painter.drawPath(path);
}

void drawEdit(QPainter &painter, const QColor &colour)
{
    // A pencil at 45 degrees: body, tip and the line it leaves.
    QPainterPath body;
    body.moveTo(4, 20);
    body.lineTo(5, 16);
    body.lineTo(15.5, 5.5);
    body.lineTo(18.5, 8.5);
    body.lineTo(8, 19);
    body.closeSubpath();
    painter.setPen(strokeOf(colour));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(body);
    painter.drawLine(QPointF(13.5, 7.5), QPointF(16.5, 10.5));
    painter.drawLine(QPointF(17, 4), QPointF(20, 7));
}

void drawTitle(QPainter &painter, const QColor &colour)
{
    painter.setPen(strokeOf(colour, 2.4));
    painter.drawLine(QPointF(5, 5), QPointF(19, 5));
    painter.drawLine(QPointF(12, 5), QPointF(12, 20));
}

void drawShare(QPainter &painter, const QColor &colour)
{
    const QPointF top(17, 6), middle(7, 12), bottom(17, 18);
    painter.setPen(strokeOf(colour));
    painter.drawLine(middle, top);
    painter.drawLine(middle, bottom);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    for (const QPointF &point : { top, middle, bottom })
        painter.drawEllipse(point, 3, 3);
}

void drawDelete(QPainter &painter, const QColor &colour)
{
    painter.setPen(strokeOf(colour));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
    painter.drawLine(QPointF(9.5, 6.5), QPointF(10, 4));
    painter.drawLine(QPointF(10, 4), QPointF(14, 4));
    painter.drawLine(QPointF(14, 4), QPointF(14.5, 6.5));
    QPainterPath can;
    can.moveTo(6, 6.5);
    can.lineTo(7, 20);
    can.lineTo(17, 20);
    can.lineTo(18, 6.5);
    painter.drawPath(can);
    painter.drawLine(QPointF(10, 10), QPointF(10, 16.5));
    painter.drawLine(QPointF(14, 10), QPointF(14, 16.5));
}

void drawPreview(QPainter &painter, const QColor &colour)
{
    // An eye: two arcs and the pupil.
    QPainterPath eye;
    eye.moveTo(2.5, 12);
    eye.quadTo(12, 2, 21.5, 12);
    eye.quadTo(12, 22, 2.5, 12);
    painter.setPen(strokeOf(colour));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(eye);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(12, 12), 3.2, 3.2);
}

void drawCheckCircle(QPainter &painter, const QColor &colour)
{
    // A filled disc with the tick cut out of it, so it reads on any background.
    QPainterPath disc;
    disc.addEllipse(QPointF(12, 12), 10, 10);
    QPainterPath tick;
    tick.moveTo(7, 12.5);
    tick.lineTo(10.5, 16);
    tick.lineTo(17, 8.5);
    QPainterPathStroker stroker;
    stroker.setWidth(2.2);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(disc.subtracted(stroker.createStroke(tick)));
}

void drawHourglass(QPainter &painter, const QColor &colour)
{
    // Two bars and the glass between them, pinched at the middle.
    painter.setPen(strokeOf(colour));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(6, 3), QPointF(18, 3));
    painter.drawLine(QPointF(6, 21), QPointF(18, 21));
    QPainterPath glass;
    glass.moveTo(7.5, 3);
    glass.cubicTo(7.5, 8.5, 12, 9.5, 12, 12);
    glass.cubicTo(12, 14.5, 7.5, 15.5, 7.5, 21);
    glass.moveTo(16.5, 3);
    glass.cubicTo(16.5, 8.5, 12, 9.5, 12, 12);
    glass.cubicTo(12, 14.5, 16.5, 15.5, 16.5, 21);
    painter.drawPath(glass);
    // The sand left below.
    QPainterPath sand;
    sand.moveTo(9, 20);
    sand.quadTo(12, 16, 15, 20);
    sand.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(sand);
}

const std::map<QString, Drawing> &drawings()
{
    static const std::map<QString, Drawing> table = {
        { u"play"_s, drawPlay },
        { u"edit"_s, drawEdit },
        { u"title"_s, drawTitle },
        { u"share"_s, drawShare },
        { u"delete"_s, drawDelete },
        { u"preview"_s, drawPreview },
        { u"check_circle"_s, drawCheckCircle },
        { u"hourglass"_s, drawHourglass },
    };
    return table;
}

class PathIconEngine : public QIconEngine {
public:
    PathIconEngine(Drawing drawing, QColor colour) : m_drawing(std::move(drawing)), m_colour(colour)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor colour = m_colour;
        if (mode == QIcon::Disabled)
            colour.setAlphaF(colour.alphaF() * 0.45);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / 24.0, rect.height() / 24.0);
        m_drawing(*painter, colour);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine *clone() const override { return new PathIconEngine(m_drawing, m_colour); }

private:
    Drawing m_drawing;
    QColor m_colour;
};

} // namespace

QIcon kitIcon(const QString &name, QColor colour)
{
    const auto found = drawings().find(name);
    if (found == drawings().end())
        return {};
    return QIcon(new PathIconEngine(found->second, colour));
}

QStringList kitIconNames()
{
    QStringList names;
    for (const auto &entry : drawings())
        names.append(entry.first);
    return names;
}

} // namespace plenwick
