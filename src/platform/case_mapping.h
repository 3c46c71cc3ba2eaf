#pragma once

#include <QString>
#include <QStringView>

namespace plenwick {

// Full Unicode case mapping, the same in every locale: a letter may map to several
// ("ß" upper-cases to "SS") and a final sigma lower-cases to "ς".
QString lowerCase(QStringView text);
QString upperCase(QStringView text);

// Below U+0100 lower-casing is one letter for one, with no context and no special cases:
// A-Z and U+00C0-U+00DE (but U+00D7, the multiplication sign) move up by 0x20. What
// lowerCase gives for a text whose code units are all below U+0100, one unit at a time.
constexpr char16_t latin1Lower(char16_t unit)
{
    const bool upper
        = char16_t(unit - u'A') < 26 || (char16_t(unit - 0xC0) <= 0xDE - 0xC0 && unit != 0xD7);
    return char16_t(unit + (upper ? 32 : 0));
}

} // namespace plenwick
