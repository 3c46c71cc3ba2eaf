#pragma once

#include <QLabel>
#include <QScrollArea>
#include <QString>
#include <QVBoxLayout>

namespace plenwick {

// The body of an editor tab that lists rows: a grey text shown when there are none, and
// a frameless scrolled column whose rows are inserted above its closing stretch.
struct TabRows {
    QLabel *empty = nullptr;
    QScrollArea *scroll = nullptr;
    QVBoxLayout *rows = nullptr;
};

// Adds both to `column`, keyed "<prefix>_empty" and "<prefix>_list".
TabRows addTabRows(QWidget *parent, QVBoxLayout *column, const QString &prefix);

} // namespace plenwick
