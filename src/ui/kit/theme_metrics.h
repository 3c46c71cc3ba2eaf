#pragma once

namespace plenwick {

// The theme's sizes that screens repeat, beside its colours (theme.h).

// Text sizes, as factors of the font a widget starts with.
inline constexpr double smallTextScale = 0.85; // hints, field labels, token counts
inline constexpr double noteTextScale = 0.9; // notes and list headers
inline constexpr double tileTitleScale = 1.1; // titles of tiles and rows
inline constexpr double titleTextScale = 1.15; // medium titles
inline constexpr double sectionTitleScale = 1.3; // the title of a page's section
inline constexpr double pageTitleScale = 1.4; // the title of a page or a dialog's body
inline constexpr double headlineScale = 1.6; // headlines of dialogs and pickers

// Fixed text sizes, in pixels, where a font's size does not follow the widget's.
inline constexpr int codeFieldPixelSize = 15; // formulas and format codes as they are typed
inline constexpr int listTitlePixelSize = 22; // the title above the list of pipelines

// Sizes, in pixels, of the rounded cards that show a result, a sample, a stage or a condition.
inline constexpr int cardRadius = 12;
inline constexpr int cardPadding = 8;

// The corner of framed inputs: the prompt frames and the pin code's cells.
inline constexpr int inputFrameRadius = 10;
// The room between an outlined field's border and its text or floating label.
inline constexpr int fieldPadding = 12;

} // namespace plenwick
