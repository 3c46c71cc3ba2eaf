#pragma once

#include "pipeline/model/table_column.h"

#include <QString>
#include <QWidget>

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

} // namespace plenwick::test
