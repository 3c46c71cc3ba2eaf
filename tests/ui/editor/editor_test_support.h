#pragma once

#include "pipeline/model/table_column.h"

#include <QString>

class QWidget;

namespace plenwick::test {

// The table every editor test sees: a score, a name, a birthday and two variables.
struct EditorTable {
    ColumnList columns;
    ColumnList variables;
    EditorTable();
};

ColumnPtr makeColumn(const QString &id, const QString &name, ColumnType type);

// Key presses and releases with their text, as typing them would send.
void typeText(QWidget *widget, const QString &text);
void pressKey(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A press at the middle of `grabbed`, moves down by `distance` in a few steps and a release,
// all sent to `grabbed` as the pointer's grab sends them.
void dragFrom(QWidget *grabbed, int distance);

} // namespace plenwick::test
