/*
 * Paints a fixed set of symbols from vector shapes and hands them out as QIcon objects. kitIcon
 * looks a name up in the table held by drawings() and gives the function it finds, with the
 * colour, to a PathIconEngine. When the icon is shown, paint maps the 24 by 24 grid onto the
 * target rectangle and runs that function; pixmap goes through paint as well, on a transparent
 * pixmap. The save and restore in paint let a drawing leave its own pen and brush behind. The
 * table is the only shared state and does not change once built, so a new icon needs a function
 * and a row there.
 */
#include "ui/kit/icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

namespace plenwick {

using namespace Qt::StringLiterals;

namespace {

// Each icon draws itself on a 24 by 24 grid; the engine scales it to the size asked for.
using Drawing = std::function<void(QPainter &painter, const QColor &colour)>;

// The width is in grid units, so it grows with the icon: 2.0 comes out as 4 pixels when the icon
// is painted at 48 by 48. Round caps reach half the width past the end of a line, which the
// coordinates below have to leave room for.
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
    // The outline has the same colour as the fill, so its round joins soften the three corners and
    // the triangle grows by 0.75 on each side.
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
    // The brush is part of the painter's state and may come in set, so outline shapes clear it
    // before drawing; otherwise the body could be filled.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(body);
    // Both lines run parallel to the upper end of the body, from (15.5, 5.5) to (18.5, 8.5): this
    // one lies 2 units inside it along each axis, the next one 1.5 units outside.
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
    // The links are drawn first and the discs after them, so the line ends vanish under the discs.
    // Without a pen each disc keeps its exact radius of 3.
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
    // The path stays open at the top, where the lid line at the same height of 6.5 closes the
    // shape to the eye. Filling would join the two ends, so the brush has to stay off.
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
    // A quadratic curve gets only halfway to its control point: with ends at y 12 and the control
    // at y 2 the lid peaks at y 7, and the lower one bottoms out at y 17. To open the eye by one
    // unit, move the control by two.
    eye.quadTo(12, 2, 21.5, 12);
    eye.quadTo(12, 22, 2.5, 12);
    painter.setPen(strokeOf(colour));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(eye);
    // The pen goes off for the pupil, which would otherwise grow by half the stroke width to a
    // radius of 4.2.
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(12, 12), 3.2, 3.2);
}

void drawLightMode(QPainter &painter, const QColor &colour)
{
    // A sun: a disc and eight short rays.
    painter.setPen(strokeOf(colour));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(12, 12), 4, 4);
    for (int ray = 0; ray < 8; ++ray) {
        // Each ray starts again from the unrotated grid. Without the save and restore, the
        // translation and the rotation would pile up from one ray to the next.
        painter.save();
        painter.translate(12, 12);
        painter.rotate(45.0 * ray);
        // The line points straight up from the centre and the rotation turns it clockwise: ray 2
        // is turned by 90 degrees and runs from (19, 12) to (21.5, 12). With its round cap a ray
        // begins 6 units from the centre, which leaves a gap of 1 to the stroked disc, whose edge
        // is at 5.
        painter.drawLine(QPointF(0, -7), QPointF(0, -9.5));
        painter.restore();
    }
}

void drawDarkMode(QPainter &painter, const QColor &colour)
{
    // A crescent: a disc with a smaller disc cut away at its upper right.
    QPainterPath disc;
    disc.addEllipse(QPointF(12, 12), 8, 8);
    QPainterPath cut;
    cut.addEllipse(QPointF(16.5, 8), 6.5, 6.5);
    painter.setPen(strokeOf(colour, 1.6));
    painter.setBrush(Qt::NoBrush);
    // Subtracting the paths gives one closed outline with both the outer and the inner arc.
    // Drawing two circles would show the whole of each.
    painter.drawPath(disc.subtracted(cut));
}

void drawTextFields(QPainter &painter, const QColor &colour)
{
    // A large and a small "T" side by side.
    painter.setPen(strokeOf(colour, 2.2));
    painter.drawLine(QPointF(3, 5), QPointF(13, 5));
    painter.drawLine(QPointF(8, 5), QPointF(8, 19));
    // The small letter starts at x 13, where the bar of the large one ends, but 6 units lower.
    // Both stems end at y 19, so the letters share a baseline.
    painter.drawLine(QPointF(13, 11), QPointF(21, 11));
    painter.drawLine(QPointF(17, 11), QPointF(17, 19));
}

void drawNumbers(QPainter &painter, const QColor &colour)
{
    // A number sign.
    painter.setPen(strokeOf(colour));
    painter.drawLine(QPointF(10, 4), QPointF(8, 20));
    painter.drawLine(QPointF(16, 4), QPointF(14, 20));
    // The uprights lean by 2 units from top to bottom, and the lower bar sits half a unit further
    // left than the upper one to go with them.
    painter.drawLine(QPointF(4.5, 9), QPointF(20, 9));
    painter.drawLine(QPointF(4, 15), QPointF(19.5, 15));
}

void drawCalendar(QPainter &painter, const QColor &colour)
{
    painter.setPen(strokeOf(colour));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(4, 5.5, 16, 14.5), 2, 2);
    painter.drawLine(QPointF(4, 10), QPointF(20, 10));
    // The two rings run from y 3.5 to 7 and so cross the top edge of the sheet at 5.5.
    painter.drawLine(QPointF(8.5, 3.5), QPointF(8.5, 7));
    painter.drawLine(QPointF(15.5, 3.5), QPointF(15.5, 7));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRect(QRectF(7, 13, 3, 3));
}

void drawFunctions(QPainter &painter, const QColor &colour)
{
    // A sum sign.
    QPainterPath sigma;
    sigma.moveTo(18, 5);
    sigma.lineTo(6, 5);
    sigma.lineTo(12.5, 12);
    sigma.lineTo(6, 19);
    sigma.lineTo(18, 19);
    painter.setPen(strokeOf(colour));
    // The path is open on the right; a brush would fill the sign as if its ends were joined.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(sigma);
}

void drawHelp(QPainter &painter, const QColor &colour)
{
    painter.setPen(strokeOf(colour, 1.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(12, 12), 9, 9);
    QPainterPath hook;
    hook.moveTo(9.2, 9.5);
    hook.cubicTo(9.2, 6.2, 14.8, 6.2, 14.8, 9.5);
    // This curve leaves (14.8, 9.5) straight down, the direction in which the one before arrives,
    // so the hook has no kink there. Moving one control point means moving its partner.
    hook.cubicTo(14.8, 11.8, 12, 11.8, 12, 14.2);
    painter.drawPath(hook);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(12, 17.3), 1.2, 1.2);
}

void drawClose(QPainter &painter, const QColor &colour)
{
    painter.setPen(strokeOf(colour));
    painter.drawLine(QPointF(6, 6), QPointF(18, 18));
    painter.drawLine(QPointF(18, 6), QPointF(6, 18));
}

void drawAdd(QPainter &painter, const QColor &colour)
{
    painter.setPen(strokeOf(colour, 2.2));
    painter.drawLine(QPointF(12, 5), QPointF(12, 19));
    painter.drawLine(QPointF(5, 12), QPointF(19, 12));
}

void drawDoubleArrow(QPainter &painter, const QColor &colour)
{
    // Two chevrons pointing right, as between a before and an after picture.
    painter.setPen(strokeOf(colour, 2.4));
    painter.setBrush(Qt::NoBrush);
    // The value is the x of the open side, and the tip lies 6 units to its right: the chevrons
    // span 5 to 11 and 12 to 18.
    for (double left : { 5.0, 12.0 }) {
        QPainterPath chevron;
        chevron.moveTo(left, 6);
        chevron.lineTo(left + 6, 12);
        chevron.lineTo(left, 18);
        painter.drawPath(chevron);
    }
}

void drawOpenInFull(QPainter &painter, const QColor &colour)
{
    // Two arrows out to opposite corners: the field grows to the full height.
    painter.setPen(strokeOf(colour));
    painter.setBrush(Qt::NoBrush);
    // The shafts stop at (13.5, 10.5) and (10.5, 13.5), which keeps the centre open, so the icon
    // reads as two arrows and not as one line.
    painter.drawLine(QPointF(13.5, 10.5), QPointF(19.5, 4.5));
    painter.drawPolyline(QPolygonF({ QPointF(14, 4.5), QPointF(19.5, 4.5), QPointF(19.5, 10) }));
    painter.drawLine(QPointF(10.5, 13.5), QPointF(4.5, 19.5));
    painter.drawPolyline(QPolygonF({ QPointF(4.5, 14), QPointF(4.5, 19.5), QPointF(10, 19.5) }));
}

void drawWebhook(QPainter &painter, const QColor &colour)
{
    // Three nodes joined in a triangle: a request that calls out and comes back.
    const QPointF top(12, 6), left(6, 17.5), right(18, 17.5);
    painter.setPen(strokeOf(colour));
    painter.setBrush(Qt::NoBrush);
    // The links end just outside the hollow nodes, since nothing would hide a line running into
    // them: (10.6, 8.6) is about 2.95 from the top node's centre, whose radius is 2.8. These ends
    // are fixed numbers, so a node that moves needs its links moved too.
    painter.drawLine(QPointF(10.6, 8.6), QPointF(7.4, 14.9));
    painter.drawLine(QPointF(13.4, 8.6), QPointF(16.6, 14.9));
    painter.drawLine(QPointF(9, 17.5), QPointF(15, 17.5));
    for (const QPointF &point : { top, left, right })
        painter.drawEllipse(point, 2.8, 2.8);
}

void drawRobot(QPainter &painter, const QColor &colour)
{
    // A head with an antenna, two eyes and a mouth.
    painter.setPen(strokeOf(colour));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(5, 8, 14, 11.5), 3, 3);
    painter.drawLine(QPointF(12, 5), QPointF(12, 8));
    painter.drawLine(QPointF(2.5, 12), QPointF(2.5, 15.5));
    painter.drawLine(QPointF(21.5, 12), QPointF(21.5, 15.5));
    painter.drawLine(QPointF(10, 16.5), QPointF(14, 16.5));
    // From here on the shapes are solid. The outlined parts have to come first, as the pen and
    // brush set above no longer apply.
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(12, 3.6), 1.6, 1.6);
    painter.drawEllipse(QPointF(9.3, 12.6), 1.6, 1.6);
    painter.drawEllipse(QPointF(14.7, 12.6), 1.6, 1.6);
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
    // The stroker turns the tick from a line into the area that a 2.2 wide pen would cover. Only
    // an area can be subtracted from the disc; the bare line has no width to cut out.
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
    // A second moveTo starts a separate curve, so the right side is not joined to the end of the
    // left one. Both pass through (12, 12), which makes the neck.
    glass.moveTo(16.5, 3);
    glass.cubicTo(16.5, 8.5, 12, 9.5, 12, 12);
    glass.cubicTo(12, 14.5, 16.5, 15.5, 16.5, 21);
    painter.drawPath(glass);
    // The sand left below.
    QPainterPath sand;
    sand.moveTo(9, 20);
    // The mound peaks at y 18, halfway to the control point at 16. Its base at 20 meets the upper
    // edge of the bottom bar, whose stroke covers 20 to 22.
    sand.quadTo(12, 16, 15, 20);
    sand.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(sand);
}

void drawCheck(QPainter &painter, const QColor &colour)
{
    painter.setPen(strokeOf(colour, 2.4));
    painter.setBrush(Qt::NoBrush);
    QPainterPath tick;
    tick.moveTo(5, 12.5);
    tick.lineTo(9.5, 17);
    tick.lineTo(19, 7.5);
    painter.drawPath(tick);
}

void drawChevronRight(QPainter &painter, const QColor &colour)
{
    painter.setPen(strokeOf(colour, 2.4));
    painter.setBrush(Qt::NoBrush);
    QPainterPath chevron;
    chevron.moveTo(9.5, 6);
    chevron.lineTo(15.5, 12);
    chevron.lineTo(9.5, 18);
    painter.drawPath(chevron);
}

// Two rows of three dots: the grip of a card that can be dragged.
void drawDragHandle(QPainter &painter, const QColor &colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // The centres lie 6 units apart both ways, in columns at x 9 and 15, which keeps the grip
    // centred on the grid.
    for (const double x : { 9.0, 15.0 }) {
        for (const double y : { 6.0, 12.0, 18.0 })
            painter.drawEllipse(QPointF(x, y), 1.8, 1.8);
    }
}

// A head and shoulders inside a ring: the signed-in account.
QPainterPath accountFigure()
{
    QPainterPath figure;
    figure.addEllipse(QPointF(12, 9.6), 3.3, 3.3);
    // The ellipse is a closed part of its own, and moveTo begins the shoulders without a line from
    // the head. The shoulders stay open below, so the figure is meant for a pen with no brush, as
    // drawAccount sets it.
    figure.moveTo(6.3, 18.2);
    figure.cubicTo(7.6, 15.2, 9.8, 14.4, 12, 14.4);
    figure.cubicTo(14.2, 14.4, 16.4, 15.2, 17.7, 18.2);
    return figure;
}

void drawAccount(QPainter &painter, const QColor &colour)
{
    painter.setPen(strokeOf(colour, 1.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(12, 12), 9.5, 9.5);
    painter.drawPath(accountFigure());
}

// The account struck through: nobody is signed in.
void drawNoAccount(QPainter &painter, const QColor &colour)
{
    drawAccount(painter, colour);
    painter.setPen(strokeOf(colour, 2.0));
    // The ends lie about 10.6 units from the centre, beyond the ring's radius of 9.5, so the
    // stroke visibly crosses the ring on both sides.
    painter.drawLine(QPointF(4.5, 4.5), QPointF(19.5, 19.5));
}

// A coin with a four-pointed spark on its face: the AI token balance.
void drawToken(QPainter &painter, const QColor &colour)
{
    painter.setPen(strokeOf(colour, 1.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(12, 12), 9.5, 9.5);
    QPainterPath spark;
    spark.moveTo(12, 6);
    // The control points sit close to the centre, at 0.8 along each axis, and pull the sides
    // inward between the tips. Moving them outward makes the spark fatter.
    spark.quadTo(12.8, 11.2, 18, 12);
    spark.quadTo(12.8, 12.8, 12, 18);
    spark.quadTo(11.2, 12.8, 6, 12);
    spark.quadTo(11.2, 11.2, 12, 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(spark);
}

// A gear of eight teeth around a hole: the program's settings.
void drawSettings(QPainter &painter, const QColor &colour)
{
    constexpr int teeth = 8;
    // The half widths are angles on either side of a tooth's middle. Teeth stand 2 pi / 8, about
    // 0.785, apart and each base takes 0.6, which leaves 0.185 for the valley. baseHalf has to
    // stay below pi / 8, about 0.39, or neighbouring teeth overlap.
    constexpr double inner = 7.2, outer = 10, baseHalf = 0.3, topHalf = 0.17; // radians
    const auto at = [](double radius, double angle) {
        return QPointF(12 + radius * std::cos(angle), 12 + radius * std::sin(angle));
    };
    QPainterPath gear;
    for (int tooth = 0; tooth < teeth; ++tooth) {
        const double middle = tooth * 2 * std::numbers::pi / teeth;
        // Each tooth adds four corners: up from the inner radius, across the top and down again.
        // The line to the next tooth's first corner forms the valley. Tooth 0 points right, with
        // its top corners near (21.9, 10.3) and (21.9, 13.7).
        const QPointF first = at(inner, middle - baseHalf);
        if (tooth == 0)
            gear.moveTo(first);
        else
            gear.lineTo(first);
        gear.lineTo(at(outer, middle - topHalf));
        gear.lineTo(at(outer, middle + topHalf));
        gear.lineTo(at(inner, middle + baseHalf));
    }
    // Draws the last valley, from the eighth tooth back to the first.
    gear.closeSubpath();
    painter.setPen(strokeOf(colour, 1.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(gear);
    painter.drawEllipse(QPointF(12, 12), 3, 3);
}

const std::map<QString, Drawing> &drawings()
{
    // Built on the first call and kept until the program ends, so the references and iterators
    // callers take from it stay valid. The map orders its keys, which also sets the order of
    // kitIconNames.
    static const std::map<QString, Drawing> table = {
        { u"play"_s, drawPlay },
        { u"edit"_s, drawEdit },
        { u"title"_s, drawTitle },
        { u"share"_s, drawShare },
        { u"delete"_s, drawDelete },
        { u"preview"_s, drawPreview },
        { u"light_mode"_s, drawLightMode },
        { u"dark_mode"_s, drawDarkMode },
        { u"text_fields"_s, drawTextFields },
        { u"numbers"_s, drawNumbers },
        { u"calendar"_s, drawCalendar },
        { u"functions"_s, drawFunctions },
        { u"help"_s, drawHelp },
        { u"close"_s, drawClose },
        { u"check_circle"_s, drawCheckCircle },
        { u"hourglass"_s, drawHourglass },
        { u"add"_s, drawAdd },
        { u"double_arrow"_s, drawDoubleArrow },
        { u"open_in_full"_s, drawOpenInFull },
        { u"webhook"_s, drawWebhook },
        { u"robot"_s, drawRobot },
        { u"check"_s, drawCheck },
        { u"chevron_right"_s, drawChevronRight },
        { u"drag_handle"_s, drawDragHandle },
        { u"account"_s, drawAccount },
        { u"no_account"_s, drawNoAccount },
        { u"token"_s, drawToken },
        { u"settings"_s, drawSettings },
    };
    return table;
}

// Keeps a drawing and a colour rather than pixels, so each size is drawn afresh and stays sharp.
// The colour is fixed at construction: after a change of theme, callers need a new icon.
class PathIconEngine : public QIconEngine {
public:
    PathIconEngine(Drawing drawing, QColor colour) : m_drawing(std::move(drawing)), m_colour(colour)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor colour = m_colour;
        // Only the disabled mode looks different. The factor applies to the colour's own alpha, so
        // an opaque colour drops to 0.45 and one at 0.5 to 0.225.
        if (mode == QIcon::Disabled)
            colour.setAlphaF(colour.alphaF() * 0.45);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The shift comes before the scale, so it counts in the target's units. In a 48 by 48
        // rectangle at (10, 10), the grid's centre lands at 10 + 12 * 2 = 34 on both axes. Width
        // and height scale separately, so a rectangle that is not square stretches the icon.
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / 24.0, rect.height() / 24.0);
        m_drawing(*painter, colour);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        // A new pixmap has undefined contents, and the drawings cover only part of it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // QIcon asks for a copy when one of several icons sharing an engine is about to change; the
    // caller owns the result.
    QIconEngine *clone() const override { return new PathIconEngine(m_drawing, m_colour); }

private:
    Drawing m_drawing;
    QColor m_colour;
};

} // namespace

QIcon kitIcon(const QString &name, QColor colour)
{
    // Names must match exactly, including case and underscores.
    const auto found = drawings().find(name);
    if (found == drawings().end())
        return {};
    // The QIcon takes ownership of the engine.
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
