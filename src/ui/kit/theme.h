#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

namespace plenwick {

// The application's theme settings.
inline constexpr QRgb themeSeedColour = 0xFF2196F3;
// Replaces the generated primary container in normal mode (not on the shared page).
inline constexpr QRgb themePrimaryContainer = 0xFF42A5F5;
inline constexpr QRgb themeOnPrimaryContainer = 0xFFFFFFFF;
inline constexpr int themeChangeMilliseconds = 200;

enum class Brightness { light, dark };

// The stored "themeMode" preference resolved: "dark", "light", "system"; exact comparison,
// anything else (or nothing) is dark.
enum class ThemeMode { dark, light, system };
ThemeMode themeModeFromText(const QString &text);
// The desktop's own brightness, read from the palette the platform gave before any theme.
Brightness systemBrightness();
Brightness brightnessOf(ThemeMode mode);

// The colour roles every widget of the kit paints with.
struct ColorScheme {
    Brightness brightness = Brightness::light;
    QRgb primary, onPrimary, primaryContainer, onPrimaryContainer;
    QRgb secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QRgb tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QRgb error, onError, errorContainer, onErrorContainer;
    QRgb surface, onSurface, surfaceVariant, onSurfaceVariant;
    QRgb surfaceContainerLow, surfaceContainer, surfaceContainerHigh, surfaceContainerHighest;
    QRgb outline, outlineVariant, inverseSurface, onInverseSurface, inversePrimary;
};

// A colour of the seed's hue and chroma at a tone from 0 (black) to 100 (white), chroma
// reduced as far as needed to stay inside sRGB.
QRgb toneOf(QRgb seed, double chroma, double hueShift, double tone);
ColorScheme generateColorScheme(QRgb seed, Brightness brightness);
// The scheme of the application: generated from the seed, with the primary-container
// override in normal mode.
ColorScheme plenwickColorScheme(Brightness brightness, bool sharedMode = false);

QPalette paletteFor(const ColorScheme &scheme);
QString styleSheetFor(const ColorScheme &scheme);
// Fusion style, the scheme's palette and button styles for the whole application.
void applyTheme(const ColorScheme &scheme);
const ColorScheme &currentColorScheme();

} // namespace plenwick
