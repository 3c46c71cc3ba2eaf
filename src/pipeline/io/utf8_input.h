#pragma once

#include <QByteArrayView>

namespace plenwick {

// Input text files are UTF-8, optionally led by a byte-order mark.

// 3 when the bytes start with a UTF-8 byte-order mark, else 0.
qsizetype byteOrderMarkLength(QByteArrayView bytes);

// Throws ProcessorError when the bytes are not well-formed UTF-8 (a bad byte, a truncated,
// overlong or surrogate sequence). Reading texts out of checked bytes is then lossless.
void checkUtf8(QByteArrayView bytes);
// The same on the calling thread alone.
void checkUtf8OnThisThread(QByteArrayView bytes);

} // namespace plenwick
