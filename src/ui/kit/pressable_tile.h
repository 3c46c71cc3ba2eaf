#pragma once

#include "ui/kit/list_tile.h"
#include "ui/kit/pressable.h"

namespace plenwick {

// A list tile that the keyboard reaches too. Every list tile now does (see ListTile); the
// name stays for the tiles that only make sense pressed.
class PressableTile : public ListTile {
public:
    PressableTile(const QString &title, const QString &subtitle = {}, QWidget *leading = nullptr,
        QWidget *trailing = nullptr, QWidget *parent = nullptr);
};

} // namespace plenwick
