/*
 * Builds the two parts of a tab's body, an empty-state label and a scrolled list. Both are added
 * with stretch 1 and neither is hidden here, so the caller switches between them.
 */
#include "ui/editor/tab_rows.h"

using namespace Qt::StringLiterals;

namespace plenwick {

TabRows addTabRows(QWidget *parent, QVBoxLayout *column, const QString &prefix)
{
    TabRows made;
    made.empty = new QLabel(parent);
    made.empty->setObjectName(prefix + u"_empty"_s);
    made.empty->setAlignment(Qt::AlignCenter);
    made.empty->setStyleSheet(u"color: grey;"_s);
    column->addWidget(made.empty, 1);

    made.scroll = new QScrollArea(parent);
    made.scroll->setObjectName(prefix + u"_list"_s);
    made.scroll->setWidgetResizable(true);
    made.scroll->setFrameShape(QFrame::NoFrame);
    auto *rows = new QWidget;
    made.rows = new QVBoxLayout(rows);
    made.rows->setContentsMargins(0, 0, 0, 0);
    made.rows->setSpacing(0);
    // Keeps the rows at the top. With only the stretch the count is 1, so a new last row goes in
    // at count() - 1, here 0.
    made.rows->addStretch(1);
    made.scroll->setWidget(rows);
    column->addWidget(made.scroll, 1);
    return made;
}

} // namespace plenwick
