#include "pipeline/io/utf8_input.h"

#include "pipeline/io/processor_error.h"

#include <QStringDecoder>
#include <algorithm>
#include <vector>

namespace plenwick {

using namespace Qt::StringLiterals;

qsizetype byteOrderMarkLength(QByteArrayView bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}

void checkUtf8(QByteArrayView bytes)
{
    // Decoded in chunks into one scratch buffer: the check costs no copy of the file. Chunks
    // end before a sequence's first byte, so each decodes on its own and a sequence cut
    // short anywhere is an error.
    constexpr qsizetype chunkSize = qsizetype(1) << 20;
    QStringDecoder sizing(QStringConverter::Utf8);
    std::vector<QChar> scratch(size_t(sizing.requiredSpace(std::min(chunkSize, bytes.size()))));
    qsizetype begin = 0;
    while (begin < bytes.size()) {
        qsizetype end = std::min(bytes.size(), begin + chunkSize);
        for (int back = 0; back < 3 && end < bytes.size() && end > begin + 1
             && (uchar(bytes[end]) & 0xC0) == 0x80;
             ++back)
            --end;
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        decoder.appendToBuffer(scratch.data(), bytes.sliced(begin, end - begin));
        if (decoder.hasError())
            throw ProcessorError(u"the file is not valid UTF-8"_s);
        begin = end;
    }
}

} // namespace plenwick
