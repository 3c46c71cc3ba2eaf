#pragma once

#include <QAccessible>
#include <functional>

class QWidget;

namespace plenwick {

// The keys that press a focused tile or tap-to-open field, as a tap would: Return, Enter
// and Space.
bool isPressKey(int key);

struct PressableOptions {
    // What a screen reader says the control is; a button unless told otherwise.
    QAccessible::Role role = QAccessible::Button;
    // Off for a widget that paints its focus itself.
    bool ring = true;
    // TabFocus for an entry that a tap must leave the focus where it was.
    Qt::FocusPolicy focus = Qt::StrongFocus;
};

// Makes a tile, card or list entry a control of its own for the keyboard and for a screen
// reader: it takes the focus by Tab and by click, shows a ring in the theme's primary colour
// while it has the focus, and Return, Enter or Space call `press` as a tap does. Up and Down
// move the focus to the entry above or below in the same list, Left and Right to the one
// beside it in a row; a list is the pressable widgets under the same list widget (see
// setPressableList; by default the entry's parent). A screen reader hears a control of
// `options.role` with a press action, named by the widget's accessible name and described
// by its accessible description. A widget made pressable twice keeps the last press.
void makePressable(QWidget *widget, std::function<void()> press, PressableOptions options = {});
// Takes that back: the widget no longer takes the focus nor answers the keys.
void makeUnpressable(QWidget *widget);
bool isPressable(const QWidget *widget);
// The widget whose entries the arrow keys walk, for entries that sit in a card of their own.
void setPressableList(QWidget *widget, QWidget *list);
// Presses it as its keys would; false when it is not pressable or is disabled.
bool pressPressable(QWidget *widget);

} // namespace plenwick
