#pragma once

#include <QStringList>

class QWidget;

namespace plenwick::test {

// The controls under root (root included) that a user can act on and that a screen reader
// would speak without a name: visible, enabled buttons and text fields whose accessible
// name holds no letter or digit. One entry each, "objectName (class)".
QStringList unnamedControls(QWidget *root);

// Whether a screen reader speaks a name for widget: its accessible name holds a letter or a
// digit.
bool speaksAName(QWidget *widget);

} // namespace plenwick::test
