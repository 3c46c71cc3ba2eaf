#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace plenwick {

// A label that shows its text as written. Names, descriptions, cells and server texts come
// from documents and replies; Qt's automatic format would render markup in them as rich text
// (and load whatever an <img> names).
QLabel *plainLabel(const QString &text = {}, QWidget *parent = nullptr);

// A tooltip that shows `text` as written: Qt renders any tooltip that looks like markup as rich
// text, so such a text goes escaped; any other comes back unchanged.
QString plainToolTip(const QString &text);

} // namespace plenwick
