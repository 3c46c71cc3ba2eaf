#include "ui/editor/chips/chip_object.h"

#include "ui/editor/chips/chip_text_field.h"
#include "ui/editor/chips/formula_input_chip.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace plenwick {

ChipObject::ChipObject(ChipTextField *field) : QObject(field), m_field(field) {}

QSizeF ChipObject::intrinsicSize(QTextDocument *, int position, const QTextFormat &format)
{
    return FormulaInputChip::size(format.toCharFormat().font(), labelAt(position));
}

void ChipObject::drawObject(
    QPainter *painter, const QRectF &rect, QTextDocument *, int position, const QTextFormat &format)
{
    const CharBlock *cell = m_field->cellAt(position);
    painter->setFont(format.toCharFormat().font());
    FormulaInputChip::paint(*painter, rect, labelAt(position),
        !cell || !cell->isChip || cell->column != nullptr, cell && cell->underlined);
}

QString ChipObject::labelAt(int position) const
{
    const CharBlock *cell = m_field->cellAt(position);
    if (!cell || !cell->isChip)
        return u"\u2026"_s; // until the owner has drawn the new text
    return cell->column ? cell->column->name : u"Unknown column"_s;
}

} // namespace plenwick
