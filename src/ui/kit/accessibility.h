#pragma once

#include <QAccessible>
#include <QString>
#include <QVariant>
#include <functional>

class QAbstractButton;
class QObject;

namespace plenwick {

// Gives the kit's painted widgets what a screen reader needs to speak them: the label its
// whole text, the switch its checked state, the progress indicators their value, the snack
// bar its message as an alert, a picture its description or address; drop-downs their
// label as the name and their choice as the value, and tab bars their tabs as page tabs,
// the current one selected. Installed once; later calls do nothing.
// The widgets concerned call it as they are made, so no caller has to.
void installKitAccessibility();

// Tell a listening screen reader that what object shows changed: its name or description
// (an event type without data of its own), its checked state, its value.
void notifyAccessible(QObject *object, QAccessible::Event type);
void notifyChecked(QObject *object);
void notifyValue(QObject *object, const QVariant &value);

// Sees each event above as the kit sends it, whether or not a screen reader listens (Qt
// drops them then); for tests. Returns the watcher it replaces.
using AccessibleEventWatcher = std::function<void(QObject *object, QAccessible::Event type)>;
AccessibleEventWatcher watchKitAccessibleEvents(AccessibleEventWatcher watcher);

// A button that shows a value (a date, a time): the value is its text and its spoken
// description, so the name stays the label it was given.
void setShownValue(QAbstractButton *button, const QString &value);

} // namespace plenwick
