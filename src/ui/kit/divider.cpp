#include "ui/kit/divider.h"

#include "ui/kit/theme.h"

using namespace Qt::StringLiterals;

namespace plenwick {

QFrame *makeDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(u"divider"_s);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(
        u"color: %1;"_s.arg(QColor::fromRgba(currentColorScheme().outlineVariant).name()));
    return line;
}

} // namespace plenwick
