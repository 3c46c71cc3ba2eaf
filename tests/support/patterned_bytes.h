#pragma once

#include <QByteArray>

namespace plenwick {

// `size` bytes in a pattern that does not repeat within a block of any small size, so that a
// block read into the wrong place, or twice, shows.
inline QByteArray patternedBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 7 + i / 13) % 26);
    return bytes;
}

} // namespace plenwick
