#pragma once

#include <QFrame>

namespace plenwick {

// A one-pixel horizontal rule in the theme's outline-variant colour, between list rows and
// under headings.
QFrame *makeDivider(QWidget *parent = nullptr);

} // namespace plenwick
