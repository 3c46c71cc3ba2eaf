#pragma once

#include <QHash>
#include <QString>

namespace plenwick {

// What the formula editor's chips stand for: each placeholder character (by code unit)
// names a column id, or a variable id when isVar is set.
struct ParseletContext {
    struct Placeholder {
        QString id;
        bool isVar = false;
    };
    QHash<char16_t, Placeholder> placeholders;
};

} // namespace plenwick
