// Feeds arbitrary bytes to the workbook reader: it must return a workbook or throw XlsxError,
// never crash, hang or exhaust memory; and with its shared strings and sheets read in small
// pieces on worker threads it must give the same workbook, or the same error, as on one thread.
#include "fuzz_setup.h"
#include "pipeline/io/xlsx/xlsx_error.h"
#include "pipeline/io/xlsx/xlsx_part_pieces.h"
#include "pipeline/io/xlsx/xlsx_workbook.h"
#include "platform/parallel_ranges.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

// The error's text, or every stored field of the workbook.
std::string readAs(QByteArrayView bytes, const plenwick::XlsxLimits &limits, int threads)
{
    const plenwick::ParallelismOverride parallelism(threads);
    const plenwick::XlsxPieceBytesOverride pieces(64);
    std::ostringstream out;
    try {
        const auto workbook = plenwick::readXlsxWorkbook(bytes, limits);
        for (const QString &text : workbook.texts())
            out << text.toStdString() << '\n';
        for (const auto &sheet : workbook.sheets()) {
            out << sheet.name().toStdString() << ' ' << sheet.rowCount() << 'x'
                << sheet.columnCount() << '\n';
            for (const auto &row : sheet.rows()) {
                out << row.index << '@' << row.firstCell << ':';
                for (const auto &cell : sheet.cells(row)) {
                    out << ' ' << cell.column << '=' << cell.payload << '/' << cell.styleAndKind;
                    (void)sheet.cell(cell).localDateTime();
                }
                out << '\n';
            }
        }
    } catch (const plenwick::XlsxError &error) {
        out << "error: " << error.what();
    }
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    plenwick::fuzzing::setUpProcess(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    plenwick::XlsxLimits limits;
    // Small enough that a bomb is found within the fuzzer's time and memory per input.
    limits.totalUncompressedBytes = 64 << 20;
    limits.cellCount = 1'000'000;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (readAs(bytes, limits, 1) != readAs(bytes, limits, 3))
        __builtin_trap();
    return 0;
}
