#pragma once

#include <QString>

class QPushButton;
class QToolButton;
class QWidget;

namespace plenwick {

// The button looks of the theme's style sheet.
enum class ButtonVariant { filled, outlined, text };

// A push button in one of the theme's looks; compact buttons sit in app bars and headers.
QPushButton *makeButton(
    const QString &label, ButtonVariant variant, QWidget *parent = nullptr, bool compact = false);
void setButtonVariant(QPushButton *button, ButtonVariant variant, bool compact = false);

// A flat button that shows one of the kit's icons (icons.h); its tooltip is also the name a
// screen reader speaks, since the icon says nothing to it.
QToolButton *makeIconButton(const QString &key, const QString &icon, const QString &tooltip,
    QWidget *parent = nullptr, int iconSize = 22);

} // namespace plenwick
