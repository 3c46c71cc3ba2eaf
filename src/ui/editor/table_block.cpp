/*
 * Draws a miniature table from a short text pattern and describes it in words. description() and
 * paint() each split the pattern themselves, so the description works before anything has been
 * painted. The view fixes its size, takes the description as its accessible name and paints the
 * block over its whole area.
 */
#include "ui/editor/table_block.h"

#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// The Material palette's shade 500 of each hue, and grey 600 at opacity 0.8.
const QColor blue = QColor(0x21, 0x96, 0xF3);
const QColor green = QColor(0x4C, 0xAF, 0x50);
const QColor orange = QColor(0xFF, 0x98, 0x00);

} // namespace

TableBlock::TableBlock(QString pattern) : m_pattern(std::move(pattern)) {}

// Empty rows are not counted here, though paint() keeps their place: "bg::bg" is described as 2
// rows but drawn in the first and third positions. "bg:bg:bg|v2" gives "Table of 3 rows, the data
// split in two".
QString TableBlock::description() const
{
    const QStringList parts = m_pattern.split(u'|');
    const qsizetype rows = parts[0].split(u':', Qt::SkipEmptyParts).size();
    QString text = rows == 1 ? u"Table of 1 row"_s : u"Table of %1 rows"_s.arg(rows);
    if (parts.size() == 2 && parts[1] == u"v2"_s)
        text += u", the data split in two"_s;
    else if (parts.size() == 2 && parts[1] == u"v3"_s)
        text += u", the data in three parts"_s;
    return text;
}

const std::vector<std::pair<QChar, QColor>> &TableBlock::colorsMap()
{
    static const std::vector<std::pair<QChar, QColor>> table = {
        { u'b', blue },
        { u'g', green },
        { u'o', orange },
        { u'c', QColor(0x00, 0x96, 0x88) },
        { u'h', QColor(0xE9, 0x1E, 0x63) },
        { u'p', QColor(0xFF, 0x57, 0x22) },
        { u'n', QColor(0x75, 0x75, 0x75, 204) },
    };
    return table;
}

std::optional<QColor> TableBlock::colorOf(QChar letter)
{
    for (const auto &[key, colour] : colorsMap()) {
        if (key == letter)
            return colour;
    }
    return std::nullopt;
}

void TableBlock::paint(QPainter &painter, QSizeF size)
{
    const double width = size.width();
    const double height = size.height();
    // At width 276 the radius is 23 and a plain bar is 204 long. The first dot then spans 0 to 46
    // and the bar beside it 69 to 273, one radius apart.
    const double u = width / 12; // the dot's radius; a bar is 2u high
    const double length = 17 * width / 23; // a plain bar

    const QStringList parts = m_pattern.split(u'|');
    if (parts.size() == 2)
        m_variant = parts[1];
    const QStringList rows = parts[0].split(u':');

    painter.save();
    painter.setPen(Qt::NoPen);
    const auto fill
        = [&painter](double left, double right, double top, double bottom, const QColor &colour) {
              painter.fillRect(QRectF(QPointF(left, top), QPointF(right, bottom)), colour);
          };
    for (qsizetype k = 0; k < rows.size(); ++k) {
        // Three rows fill the height exactly: at height 146 and radius 23 the centres are 23, 73
        // and 123. Further rows would fall below the canvas.
        const double y = u + double(k) * (height - 2 * u) / 2;
        const QString &row = rows[k];
        for (qsizetype j = 0; j < row.size(); ++j) {
            const double x = u + double(j) * (2 * u + length / 2);
            const std::optional<QColor> colour = colorOf(row[j]);
            if (!colour)
                continue;
            // Even places in a row are dots and odd ones bars, so an unknown letter still shifts
            // what follows it.
            if (j % 2 == 0) {
                painter.setBrush(*colour);
                painter.drawEllipse(QPointF(x, y), u, u);
                continue;
            }
            const double top = y - u;
            const double bottom = y + u;
            // Two pieces of half a bar each with a gap of a sixth between them, so this variant
            // reaches a sixth of a bar farther right than a plain one.
            if (m_variant == u"v2"_s) {
                fill(x - length / 2, x, top, bottom, *colour);
                fill(x + length / 6, x + 2 * length / 3, top, bottom, *colour);
            } else if (m_variant == u"v3"_s) {
                // Three equal thirds; the letter's own colour only decides that the bar is drawn.
                fill(x - length / 2, x - length / 6, top, bottom, blue);
                fill(x - length / 6, x + length / 6, top, bottom, green);
                fill(x + length / 6, x + length / 2, top, bottom, orange);
            } else {
                fill(x - length / 2, x + length / 2, top, bottom, *colour);
            }
        }
    }
    painter.restore();
}

TableBlockView::TableBlockView(const QString &pattern, QSize size, QWidget *parent) :
    QWidget(parent), m_block(pattern), m_size(size)
{
    setFixedSize(size);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(m_block.description());
}

void TableBlockView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_block.paint(painter, QSizeF(size()));
}

} // namespace plenwick
