#pragma once

#include <QLabel>
#include <QString>

namespace plenwick {

// The trailing mark of a picker row: the check mark of the choice, the forward arrow of
// "Custom format", or nothing. The icon's name is kept in the label's "icon" property.
QLabel *makeRowMark();
void setRowMark(QWidget *mark, const QString &icon); // "check", "chevron_right" or ""

} // namespace plenwick
