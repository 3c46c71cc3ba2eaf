#pragma once

#include <QString>

class QWidget;

namespace plenwick {

inline constexpr int snackBarMilliseconds = 4000;

// A short message at the bottom of the navigator around context, above every route, gone
// after its time; a new one replaces the one showing. Opens no route and awaits nothing.
// Returns the bar (nullptr without a navigator).
QWidget *showSnackBar(
    QWidget *context, const QString &text, int milliseconds = snackBarMilliseconds);

} // namespace plenwick
