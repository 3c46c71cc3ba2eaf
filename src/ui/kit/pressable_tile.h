#pragma once

#include "ui/kit/list_tile.h"

namespace plenwick {

// The keys that press a focused tile or tap-to-open field, as a tap would: Return, Enter
// and Space.
bool isPressKey(int key);

// A list tile that the keyboard reaches too: it takes focus, speaks its title, and a press
// key emits clicked like a tap.
class PressableTile : public ListTile {
public:
    PressableTile(const QString &title, const QString &subtitle = {}, QWidget *leading = nullptr,
        QWidget *trailing = nullptr, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace plenwick
