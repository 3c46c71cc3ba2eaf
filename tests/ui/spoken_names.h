#pragma once

#include <QAccessible>
#include <QStringList>
#include <vector>

class QWidget;

namespace plenwick::test {

// The controls under root (root included) that a user can act on and that a screen reader
// would speak without a name: visible, enabled buttons and text fields whose accessible
// name holds no letter or digit. One entry each, "objectName (class)".
QStringList unnamedControls(QWidget *root);

// The painted widgets under root (root included) whose accessible interface does not say
// what they show: a label's whole text as its name (static text), a switch's checked state
// (check box), a progress indicator's value in percent (progress bar), a snack bar's
// message (alert), a drop-down's label as its name and its choice as its value, a tab bar's
// tabs (page tabs, the current one selected), a picture's address or description and a
// table picture's description. Visible widgets only. One entry each,
// "objectName (class): what is wrong".
QStringList unspokenTexts(QWidget *root);

// What a screen reader finds walking the accessibility tree down from root: each visible
// node's role, name, value and description, in tree order.
struct Heard {
    QAccessible::Role role;
    QString name;
    QString value;
    QString description;
};
std::vector<Heard> heardTree(QWidget *root);

// The visible, enabled tiles under root that show the pressing hand but are not spoken as
// something to press: no button-like role, or no press action.
QStringList unpressableTiles(QWidget *root);

// Whether a screen reader speaks a name for widget: its accessible name holds a letter or a
// digit.
bool speaksAName(QWidget *widget);

} // namespace plenwick::test
