#pragma once

#include "formula/parselet_context.h"

#include <QChar>
#include <QString>
#include <bitset>
#include <optional>
#include <vector>

namespace plenwick {

inline constexpr char16_t firstPlaceholderCode = 0x16A0;
// How many codes the lexers read as placeholders (U+16A0 to U+16C7).
inline constexpr int placeholderCodeCount = 40;

// The chips of one edited text: each distinct column or variable id gets one placeholder
// character, handed out upward from U+16A0 and looked up by id alone, so a column and a
// variable of one id share the kind recorded first. Entries are never removed. A vector by
// code - U+16A0 keeps insertion order, since codes are handed out in order.
class PlaceholderMap {
public:
    struct Entry {
        QString id;
        bool isVar = false;
        bool reserved = false; // a placeholder character that came with a stored text
    };

    // The code of the id's entry, or a new one at nextCode. Has no limit of its own: a code
    // past U+16C7 is an ordinary character to the lexers, which each editor deals with.
    QChar placeholderFor(const QString &id, bool isVar);
    // As placeholderFor, but none where a new id would need a code past U+16C7, which the
    // lexers no longer read as a placeholder.
    std::optional<QChar> placeholderWithinLimit(const QString &id, bool isVar);
    // The entry of a handed-out code, or null (a reserved code has none).
    const Entry *find(char16_t code) const;
    bool hasEntry(char16_t code) const { return find(code) != nullptr; }
    // The code the id already has, or none, handing nothing out.
    std::optional<char16_t> codeOf(const QString &id) const;

    // Placeholder characters already in a stored text stay ordinary characters: their codes
    // are never handed out, so they cannot turn into a chip's reference.
    void reserveCharactersOf(const QString &storedText);

    char16_t nextCode() const { return char16_t(firstPlaceholderCode + m_entries.size()); }
    // The handed-out entries in insertion order, with their codes.
    std::vector<std::pair<char16_t, Entry>> placeholders() const;
    // Distinct ids that have a code.
    int idCount() const;

    // What the parser needs to read each chip as its COLUMN or VAR call.
    ParseletContext parseletContext() const;

private:
    std::vector<Entry> m_entries;
    std::bitset<placeholderCodeCount> m_reserved;
};

} // namespace plenwick
