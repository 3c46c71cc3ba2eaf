#pragma once

#include <QHash>
#include <QSet>
#include <QString>

namespace plenwick {

// Output file and sheet names come from formulas and row data, so they are made safe
// before they name anything.

// One safe path component: path separators, control characters and the characters that
// common file systems refuse (<>:"/\|?*) become "_"; "", "." and ".." become "ERROR"; at
// most 200 characters. The extension is added after; OutputNames cuts the whole name
// further to what a file system holds.
QString safeFileName(const QString &name);

// A valid sheet name: at most 31 characters, none of []:*?/\ (each becomes "_"), no
// apostrophe at either end, and "ERROR" for a name that would be empty.
QString safeSheetName(const QString &name);

// The file names handed out during one run. A name that differs from an earlier one only in
// letter case gets " (2)", " (3)", ... before its extension, so that no file silently
// replaces another on a file system that ignores case; asking again for a name gives the
// same answer. A name is cut, between characters, so that it takes at most 248 bytes in
// the file system's encoding with its number and extension (room for a save's temporary
// name beside it); names that meet after the cut get numbers like any others.
class OutputNames {
public:
    // The name to use for baseName + "." + extension.
    QString claim(const QString &baseName, const QString &extension);

private:
    QHash<QString, QString> m_given; // requested name to the name handed out
    QSet<QString> m_folded; // the handed-out names, case-folded
    QHash<QString, int> m_nextNumber; // a first choice, case-folded, to the number to try next
};

} // namespace plenwick
