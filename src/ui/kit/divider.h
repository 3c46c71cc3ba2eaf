#pragma once

#include <QFrame>

namespace plenwick {

// How a divider is drawn; the default is the kit's rule.
struct DividerLook {
    Qt::Orientation orientation = Qt::Horizontal;
    QFrame::Shadow shadow = QFrame::Plain;
    // In the theme's outline-variant colour; otherwise in the palette's, as a plain frame.
    bool outlineColour = true;
};

// A one-pixel rule in the theme's outline-variant colour, between list rows and under
// headings; a look can stand it upright, shade it, or leave it the palette's colour.
QFrame *makeDivider(QWidget *parent = nullptr, const DividerLook &look = {});

} // namespace plenwick
