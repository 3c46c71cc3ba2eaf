#include "ui/kit/pressable_tile.h"

#include <QKeyEvent>

namespace plenwick {

bool isPressKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

PressableTile::PressableTile(const QString &title, const QString &subtitle, QWidget *leading,
    QWidget *trailing, QWidget *parent) :
    ListTile(title, subtitle, leading, trailing, parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
}

void PressableTile::keyPressEvent(QKeyEvent *event)
{
    if (isPressKey(event->key())) {
        Q_EMIT clicked();
        return;
    }
    ListTile::keyPressEvent(event);
}

} // namespace plenwick
