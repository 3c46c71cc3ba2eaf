#include "pipeline/io/utf8_input.h"

#include "pipeline/io/processor_error.h"
#include "platform/parallel_ranges.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace plenwick {

using namespace Qt::StringLiterals;

qsizetype byteOrderMarkLength(QByteArrayView bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}

namespace {

// Where the next byte at or above 0x80 is, from p on; eight bytes at a time.
qsizetype nextNonAscii(const char *data, qsizetype p, qsizetype size)
{
    constexpr uint64_t highBits = 0x8080808080808080ull;
    while (p + 8 <= size) {
        uint64_t word;
        std::memcpy(&word, data + p, 8);
        if (word & highBits)
            break;
        p += 8;
    }
    while (p < size && uchar(data[p]) < 0x80)
        ++p;
    return p;
}

} // namespace

void checkUtf8OnThisThread(QByteArrayView bytes)
{
    // ASCII needs no decoding, and no multi-byte sequence holds an ASCII byte: so only the
    // runs of bytes at or above 0x80 go through the decoder, each on its own, into one
    // scratch buffer. A long run is cut before a sequence's first byte, so that each piece
    // decodes on its own and a sequence cut short anywhere is an error.
    constexpr qsizetype pieceSize = qsizetype(1) << 16;
    const char *data = bytes.data();
    const qsizetype size = bytes.size();
    std::vector<QChar> scratch;
    qsizetype begin = nextNonAscii(data, 0, size);
    while (begin < size) {
        qsizetype end = begin;
        while (end < size && uchar(data[end]) >= 0x80 && end - begin < pieceSize)
            ++end;
        for (int back = 0;
             back < 3 && end < size && end > begin + 1 && (uchar(data[end]) & 0xC0) == 0x80; ++back)
            --end;
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QByteArrayView piece = bytes.sliced(begin, end - begin);
        const size_t needed = size_t(decoder.requiredSpace(piece.size()));
        if (scratch.size() < needed)
            scratch.resize(needed);
        decoder.appendToBuffer(scratch.data(), piece);
        if (decoder.hasError())
            throw ProcessorError(u"the file is not valid UTF-8"_s);
        begin = nextNonAscii(data, end, size);
    }
}

namespace {

bool isContinuation(char c)
{
    return (uchar(c) & 0xC0) == 0x80;
}

} // namespace

void checkUtf8(QByteArrayView bytes)
{
    // A big text is checked in pieces on worker threads, each cut before a sequence's first
    // byte, so that it is well formed exactly when every piece is: a cut moved past more than
    // three continuation bytes stands on a run that no sequence holds, which its piece fails.
    constexpr qsizetype minimumPieceBytes = qsizetype(1) << 20;
    const std::vector<IndexRange> ranges = splitIndexRange(bytes.size(), minimumPieceBytes);
    if (ranges.size() < 2) {
        checkUtf8OnThisThread(bytes);
        return;
    }
    std::vector<qsizetype> cuts { 0 };
    for (size_t i = 1; i < ranges.size(); ++i) {
        qsizetype cut = ranges[i].begin;
        for (int back = 0; back < 3 && cut < bytes.size() && isContinuation(bytes[cut]); ++back)
            ++cut;
        cuts.push_back(std::max(cut, cuts.back()));
    }
    cuts.push_back(bytes.size());
    runTasks(ranges.size(),
        [&](size_t i) { checkUtf8OnThisThread(bytes.sliced(cuts[i], cuts[i + 1] - cuts[i])); });
}

} // namespace plenwick
