#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

namespace plenwick {

// The kit's own line icons, drawn from vector paths at any size in one colour: "play",
// "edit", "title", "share", "delete", "preview", "light_mode", "dark_mode", "text_fields",
// "numbers", "calendar", "functions", "help", "close", "check_circle", "hourglass", "add",
// "double_arrow", "open_in_full", "webhook", "robot", "account", "no_account", "token",
// "settings". An unknown name gives a null icon.
QIcon kitIcon(const QString &name, QColor colour);
QStringList kitIconNames();

} // namespace plenwick
