/*
 * Sets up a chip text field as the formula entry: fixed object and accessible names, a pixel-sized
 * font and a transparent box with a single bottom line, whose colour is read once, at
 * construction.
 */
#include "ui/editor/chips/chips_input.h"

#include "ui/kit/theme.h"
#include "ui/kit/theme_metrics.h"

#include <QColor>

using namespace Qt::StringLiterals;

namespace plenwick {

ChipsInput::ChipsInput(
    ChipsInputEditingController *controller, ChipFieldHooks hooks, QWidget *parent) :
    ChipTextField(controller, std::move(hooks), parent)
{
    setObjectName(u"formula_input"_s);
    setAccessibleName(u"Formula"_s);
    setFrameShape(QFrame::NoFrame);
    QFont fieldFont = font();
    fieldFont.setPixelSize(codeFieldPixelSize);
    setFont(fieldFont);
    document()->setDefaultFont(fieldFont);
    setLineRange(1, 6);
    const ColorScheme &scheme = currentColorScheme();
    setStyleSheet(
        u"QTextEdit { background: transparent; border: none; border-bottom: 1px solid %1; }"_s.arg(
            QColor(scheme.outline).name()));
}

void ChipsInput::showEvent(QShowEvent *event)
{
    ChipTextField::showEvent(event);
    // Set on the first show and not cleared again, so showing the field later leaves the focus
    // where it is.
    if (m_focused)
        return;
    m_focused = true;
    setFocus(Qt::OtherFocusReason);
}

} // namespace plenwick
