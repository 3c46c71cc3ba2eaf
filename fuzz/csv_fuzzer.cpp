// Feeds arbitrary bytes to the CSV reader: every cell of every row must read back, with no
// crash, hang or read outside the bytes, whatever the quoting or the encoding; read in
// pieces cut at a few places, the bytes give the same rows.
#include "fuzz_setup.h"
#include "pipeline/io/csv_codec.h"
#include "pipeline/io/processor_error.h"
#include "pipeline/io/utf8_input.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    plenwick::fuzzing::setUpProcess(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        plenwick::checkUtf8(bytes);
    } catch (const plenwick::ProcessorError &) {
        // Bad UTF-8 fails the load; the reader itself must still cope with such bytes.
    }
    const qsizetype start = plenwick::byteOrderMarkLength(bytes);
    const plenwick::CsvTable table = plenwick::readCsv(bytes, start);
    qsizetype total = 0;
    for (qsizetype r = 0; r < table.rowCount(); ++r) {
        for (qsizetype c = 0; c < table.cellCount(r); ++c) {
            if (!table.isNone(r, c))
                total += table.text(r, c).size();
        }
    }

    // Cuts at the quarters of the text and at the byte its first byte names.
    std::vector<qsizetype> cuts;
    const qsizetype length = bytes.size() - start;
    for (const qsizetype at : { length / 4, length / 2, length * 3 / 4 })
        cuts.push_back(start + at);
    if (length > 0)
        cuts.push_back(start + qsizetype(uint8_t(bytes[start])) % length);
    std::sort(cuts.begin(), cuts.end());
    const auto expectSame = [&](const plenwick::CsvTable &pieces) {
        if (pieces.rowCount() != table.rowCount())
            std::abort();
        for (qsizetype r = 0; r < table.rowCount(); ++r) {
            if (pieces.cellCount(r) != table.cellCount(r))
                std::abort();
            for (qsizetype c = 0; c < table.cellCount(r); ++c) {
                if (pieces.isNone(r, c) != table.isNone(r, c)
                    || pieces.text(r, c) != table.text(r, c))
                    std::abort();
            }
        }
    };
    const std::optional<plenwick::CsvTable> split
        = plenwick::readCsvInPieces(bytes, start, cuts, plenwick::CsvPieceStarts::split);
    if (!split)
        std::abort();
    expectSame(*split);
    // Guessed starts may give up, but never read otherwise.
    if (const std::optional<plenwick::CsvTable> guessed
        = plenwick::readCsvInPieces(bytes, start, cuts, plenwick::CsvPieceStarts::guessed))
        expectSame(*guessed);
    return total < 0 ? 1 : 0;
}
