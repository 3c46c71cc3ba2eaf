#pragma once

class QKeyEvent;
class QPushButton;
class QWidget;

namespace plenwick {

// Enter in a single-line field of a form presses its save button, as a desktop form's
// default button; a multi-line field keeps Enter for its new lines, since it takes the key
// before the form sees it. The form frames call it from their key handler with the keys
// their fields let through; true when it pressed save.
bool pressSaveOnEnter(const QKeyEvent *event, const QWidget *form, QPushButton *save);

// Enter on a focused push or tool button presses it, as Space does, the way buttons of a
// desktop dialog answer the key. Fields are left alone: their Enter stays with them and their
// form. Installed once on the application, by the first navigator.
void installEnterPressesButtons();

} // namespace plenwick
