#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace plenwick {

// The states of the date and number format pickers: what they list, which row carries the
// check mark, and what "Custom format" starts from.

inline const QString customFormatRow = QStringLiteral("Custom format");

// The fourteen preset date templates followed by "Custom format".
const QStringList &dateFormatRows();

// The date picker's state: the row shown as chosen (or the caller's format itself when it
// matches no row) and the locale its samples use.
struct DateFormatListState {
    QString selected;
    QString locale;

    DateFormatListState(const QString &format, const QString &locale);
    // The row carries the check mark ("Custom format" never does: it has its arrow).
    bool checked(const QString &row) const { return row != customFormatRow && row == selected; }
};

// Every language tag of the LCID table once, sorted by code units ("af" before "af-ZA",
// "en-029" before "en-AU").
const QStringList &localeTags();
// The tags whose lower-case form contains the search text in lower case; all for "".
QStringList filterLocaleTags(const QStringList &tags, const QString &search);

// One number preset: a fixed label showing how 1234.56 looks, and its format code.
struct NumberPreset {
    QString label;
    QString code;
};
// The fourteen presets followed by "Custom format" (code "").
const std::vector<NumberPreset> &numberFormatPresets();

// The number picker's state: the label of the first preset with the caller's code, or the
// code itself.
struct FormatListState {
    QString selected;

    explicit FormatListState(const QString &code);
    bool checked(const QString &label) const
    {
        return label != customFormatRow && label == selected;
    }
    // The code "Custom format" opens on: the selection's code, "General" as "".
    QString customStartingCode() const;
};

// One row of the custom number sheet's cheatsheet.
struct CheatsheetRow {
    QString symbol;
    QString explanation;
};
const std::vector<CheatsheetRow> &numberCheatsheet();

// The "Sample:" of a typed code: 1234.567 through it, as the writers render numbers.
QString numberFormatSample(const QString &code);

} // namespace plenwick
