/*
 * Makes the fixed-size label at the end of a picker row and switches its icon, skipping the
 * drawing when the name in its "icon" property is already the wanted one.
 */
#include "ui/editor/picker_row_mark.h"

#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int markSize = 24;

} // namespace

QLabel *makeRowMark()
{
    auto *label = new QLabel;
    label->setObjectName(u"row_mark"_s);
    label->setFixedSize(markSize, markSize);
    return label;
}

void setRowMark(QWidget *mark, const QString &icon)
{
    auto *label = qobject_cast<QLabel *>(mark);
    // A null mark or a widget that is no QLabel is left alone.
    if (!label || label->property("icon").toString() == icon)
        return;
    label->setProperty("icon", icon);
    const QRgb colour
        = icon == u"check"_s ? currentColorScheme().primary : currentColorScheme().onSurfaceVariant;
    label->setPixmap(icon.isEmpty()
            ? QPixmap()
            : kitIcon(icon, QColor::fromRgba(colour)).pixmap(markSize, markSize));
}

} // namespace plenwick
