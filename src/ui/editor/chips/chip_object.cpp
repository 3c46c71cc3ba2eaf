#include "ui/editor/chips/chip_object.h"

#include "ui/editor/chips/chip_text_field.h"
#include "ui/editor/chips/formula_input_chip.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

QFont chipFont(QTextDocument *document, const QTextFormat &format)
{
    return format.toCharFormat().font().resolve(document->defaultFont());
}

} // namespace

ChipObject::ChipObject(ChipTextField *field) : QObject(field), m_field(field) {}

// An inline object stands on the baseline; the card is as high as the text above it and
// reaches below by the font's descent when drawn, so the label shares the line's baseline.
QSizeF ChipObject::intrinsicSize(QTextDocument *document, int position, const QTextFormat &format)
{
    const QFont font = chipFont(document, format);
    const QSizeF size = FormulaInputChip::size(font, labelAt(position));
    return { size.width(), QFontMetricsF(font).ascent() + 2 * ChipMetrics::verticalPadding };
}

void ChipObject::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document,
    int position, const QTextFormat &format)
{
    const CharBlock *cell = m_field->cellAt(position);
    const QFont font = chipFont(document, format);
    painter->setFont(font);
    const QRectF card(rect.left(), rect.top(), rect.width(),
        rect.height() + QFontMetricsF(font).descent() + ChipMetrics::verticalPadding);
    FormulaInputChip::paint(*painter, card, labelAt(position),
        !cell || !cell->isChip || cell->column != nullptr
            || (!cell->label.isEmpty() && !cell->chipError),
        cell && cell->underlined, rect.bottom() - ChipMetrics::verticalPadding);
}

QString ChipObject::labelAt(int position) const
{
    const CharBlock *cell = m_field->cellAt(position);
    if (!cell || !cell->isChip)
        return u"\u2026"_s; // until the owner has drawn the new text
    if (!cell->label.isEmpty())
        return cell->label;
    return cell->column ? cell->column->name : u"Unknown column"_s;
}

} // namespace plenwick
