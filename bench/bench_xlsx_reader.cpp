// Reads a generated 200,000 x 20 workbook (shared strings, dates, numbers); reports the
// decode time, cells per second and the peak resident memory of the process. A second
// benchmark takes the same workbook through the table loader: load (decoded on a worker),
// preprocess, column guesses and a build that maps every column. A third inflates the sheet
// part alone, from PLENWICK_BENCH_XLSX=<path> when given, to time the unpacking on its own.
#include "pipeline/io/excel_processor.h"
#include "pipeline/io/xlsx/xlsx_package.h"
#include "pipeline/io/xlsx/xlsx_workbook.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <xlsxwriter.h>

namespace {

// With 20 columns this makes 4,000,000 cells. No header row is written, so row 0 already holds
// data.
constexpr int rowCount = 200'000;
// The cell kind is column % 5, so 20 columns give four of each kind. loadAndBuild also multiplies
// its built rows by this to count cells.
constexpr int columnCount = 20;

// Writes the workbook to a temporary folder and returns the whole file as bytes. The folder is
// deleted on return, so the read has to happen in here.
QByteArray generatedWorkbook()
{
    QTemporaryDir folder;
    const QByteArray path = QDir(folder.path()).filePath(QStringLiteral("bench.xlsx")).toUtf8();
    const QByteArray temporary = folder.path().toUtf8();
    // Zeroed options leave constant_memory off. With it on, the library writes strings inline and
    // the reader would meet no shared strings.
    lxw_workbook_options options {};
    options.tmpdir = const_cast<char *>(temporary.constData());
    lxw_workbook *book = workbook_new_opt(path.constData(), &options);
    lxw_format *date = workbook_add_format(book);
    // A workbook stores dates as plain numbers; only the number format tells a reader that a cell
    // is a date.
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format *dateTime = workbook_add_format(book);
    format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");
    lxw_format *money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00");
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Data");
    std::string text;
    for (int row = 0; row < rowCount; ++row) {
        for (int column = 0; column < columnCount; ++column) {
            switch (column % 5) {
            case 0: // repeated words and some unique texts
                // Column 0 is unique in each row, while columns 5, 10 and 15 draw on 1,000 words:
                // row 3, column 5 gives (21 + 5) % 1000, "word 26". That makes 800,000 text cells
                // over 201,000 distinct strings.
                text = (column == 0 ? "row " + std::to_string(row)
                                    : "word " + std::to_string((row * 7 + column) % 1000));
                worksheet_write_string(sheet, row, column, text.c_str(), nullptr);
                break;
            case 1:
                worksheet_write_number(sheet, row, column, row * 3 + column, nullptr);
                break;
            case 2:
                worksheet_write_number(sheet, row, column, row * 0.25 + column / 7.0, money);
                break;
            case 3:
                // Whole day serials from 40000 to 48999, repeating every 9,000 rows.
                worksheet_write_number(sheet, row, column, 40000 + row % 9000, date);
                break;
            default:
                // The fraction is the time of day: row 0 gives 40000.5 (noon), row 1 about
                // 40000.83 (20:00), and row 2 about 40001.17 (04:00 the next day).
                worksheet_write_number(sheet, row, column, 40000.5 + (row % 9000) / 3.0, dateTime);
                break;
            }
        }
    }
    // Closing writes the file and frees the book with its sheet and formats, so it must come
    // before the copy and the read below.
    workbook_close(book);
    // PLENWICK_BENCH_KEEP=<path> keeps a copy, to profile the reader on its own.
    if (const char *keep = std::getenv("PLENWICK_BENCH_KEEP"))
        QFile::copy(QString::fromUtf8(path), QString::fromUtf8(keep));
    QFile file(QString::fromUtf8(path));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

const QByteArray &workbookBytes()
{
    // Built on the first call and shared afterwards. The benchmarks fetch it before their loops,
    // which keeps the generation out of the timings.
    static const QByteArray bytes = generatedWorkbook();
    return bytes;
}

void readWorkbook(benchmark::State &state)
{
    const QByteArray &bytes = workbookBytes();
    size_t cells = 0;
    for (auto _ : state) {
        // Scoped to the iteration, so freeing the decoded workbook is timed too and two of them
        // never exist at once.
        const plenwick::XlsxWorkbook workbook = plenwick::readXlsxWorkbook(bytes);
        cells = workbook.sheets()[0].storedCellCount();
        benchmark::DoNotOptimize(cells);
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // The library expects the total over all iterations and divides it by the time itself.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(cells));
    state.counters["cells"] = double(cells);
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
    // ru_maxrss is the high-water mark since the process started, so it includes generating the
    // workbook. Linux reports it in kilobytes.
    state.counters["peak_RSS_MB"] = double(usage.ru_maxrss) / 1024.0;
    state.SetLabel("items_per_second = cells per second");
}

void loadAndBuild(benchmark::State &state)
{
    const QByteArray &bytes = workbookBytes();
    size_t rows = 0;
    for (auto _ : state) {
        plenwick::ExcelProcessorService loader(plenwick::ByteStream::fromBytes(bytes));
        // Blocks by running an event loop until the task ends, which needs the application object
        // made in main.
        QCoro::waitFor(loader.load());
        plenwick::LoadTableConfig config;
        // Must match the sheet name given in generatedWorkbook.
        config.sheetName = QStringLiteral("Data");
        loader.preprocess(config);
        plenwick::PipelineInput input;
        input.columns = loader.tableColumns();
        plenwick::RuntimeConfig run;
        for (size_t c = 0; c < input.columns.size(); ++c) {
            plenwick::MapColumnConfig mapping;
            mapping.enable = true;
            // Maps each table column to the file column at the same index. The loop reads
            // input.columns, so it must finish before input is moved into the detail.
            mapping.fileIndex = int64_t(c);
            mapping.invalidOp = plenwick::InvalidOp::setEmpty;
            run.mapColumnConfig.set(input.columns[c]->id, mapping);
        }
        const plenwick::PipelineDetail detail(
            QStringLiteral("bench"), QString(), std::move(input), {});
        rows = loader.build(detail, run).size();
        benchmark::DoNotOptimize(rows);
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(rows) * columnCount);
    state.counters["rows"] = double(rows);
    state.counters["peak_RSS_MB"] = double(usage.ru_maxrss) / 1024.0;
    state.SetLabel("items_per_second = cells per second");
}

QByteArray inflatedWorkbookBytes()
{
    const char *path = std::getenv("PLENWICK_BENCH_XLSX");
    if (!path)
        return workbookBytes();
    QFile file(QString::fromUtf8(path));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void inflateSheetPart(benchmark::State &state)
{
    const QByteArray bytes = inflatedWorkbookBytes();
    int64_t inflated = 0;
    for (auto _ : state) {
        plenwick::XlsxPackage package(bytes, plenwick::XlsxLimits());
        // Reset for each pass, so after the loop it holds the size of one inflated part, which is
        // then multiplied by the iterations.
        inflated = 0;
        package.streamPart("xl/worksheets/sheet1.xml", [&](const char *data, size_t size) {
            benchmark::DoNotOptimize(data);
            // The part arrives in pieces that are counted and dropped, so storing or parsing them
            // adds nothing to the time.
            inflated += int64_t(size);
        });
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * inflated);
    state.counters["part_MB"] = double(inflated) / 1e6;
    state.SetLabel("bytes_per_second = inflated bytes per second");
}

BENCHMARK(readWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);
// Real time: the decoding runs on a worker thread.
BENCHMARK(loadAndBuild)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(inflateSheetPart)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // Must exist before the benchmarks run, because loadAndBuild waits on an event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
