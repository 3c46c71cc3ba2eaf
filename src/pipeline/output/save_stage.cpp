#include "pipeline/output/save_stage.h"

#include "format/date_template.h"
#include "pipeline/contracts/on_worker.h"
#include "pipeline/contracts/parallel_rows.h"
#include "pipeline/contracts/yield_clock.h"
#include "pipeline/io/csv_codec.h"
#include "pipeline/output/formula_name.h"
#include "pipeline/output/json_rows_writer.h"
#include "pipeline/output/output_error.h"
#include "pipeline/output/output_text.h"
#include "pipeline/output/output_values.h"
#include "pipeline/output/private_folder.h"
#include "pipeline/output/xlsx_workbook_writer.h"
#include "platform/json_writer.h"

#include <QHash>
#include <QSet>
#include <QTemporaryFile>
#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

struct ExportedColumn {
    qsizetype index; // in the rows' values
    ColumnPtr column;
    const ExportColumnConfig *config;
};

// What every format needs of an export: its columns, its header and the run's variables.
struct Preparation {
    std::vector<ExportedColumn> columns;
    std::vector<QString> columnIds;
    QStringList header;
    Variables variables;
};

Preparation prepare(
    const RuntimeContext &context, bool keepUnmapped, const ExportConfig &exportConfig)
{
    Preparation out;
    for (const ExportColumnConfig &config : exportConfig.configs) {
        if (!config.exported)
            continue;
        const ColumnEntry *entry = context.columnMap.find(config.columnId);
        if (!entry)
            throw OutputError(u"Column not found: %1"_s.arg(config.columnId));
        out.columns.push_back({ qsizetype(entry->index), entry->column, &config });
        out.columnIds.push_back(config.columnId);
        out.header << entry->column->name;
    }
    if (keepUnmapped)
        out.header << context.extraHeaders;
    out.variables = context.formulaVariables();
    return out;
}

// The value at an exported column's position in a row; a position the row lacks reads as
// none.
const Value &exportedValue(const TableRow &row, qsizetype index)
{
    static const Value none;
    return index >= 0 && size_t(index) < row.values.size() ? row.values[size_t(index)] : none;
}

// A row's exported values in export order.
void collectValues(
    const TableRow &row, const std::vector<ExportedColumn> &columns, std::vector<Value> &values)
{
    values.resize(columns.size());
    for (size_t i = 0; i < columns.size(); ++i)
        values[i] = exportedValue(row, columns[i].index);
}

// The safe file or sheet name of each row: the stored text, made safe once, or its
// formula's result.
class RowName {
public:
    using Safe = QString (*)(const QString &);

    RowName(const QString &stored, const std::optional<bool> &isFormula,
        const std::vector<QString> &columnIds, Safe safe) :
        m_safe(safe)
    {
        if (isFormula.value_or(false))
            m_formula.emplace(stored, columnIds);
        else
            m_plain = safe(stored);
    }

    // `values` is room for the row's exported values, which only a formula reads.
    QString of(const TableRow &row, const std::vector<ExportedColumn> &columns,
        std::vector<Value> &values, const Variables &variables) const
    {
        if (!m_formula)
            return m_plain;
        collectValues(row, columns, values);
        return m_safe(m_formula->evaluate(values, variables));
    }

private:
    Safe m_safe;
    QString m_plain;
    std::optional<NameFormula> m_formula;
};

std::vector<ColumnOutput> columnOutputs(const Preparation &prepared)
{
    std::vector<ColumnOutput> outputs;
    outputs.reserve(prepared.columns.size());
    for (const ExportedColumn &column : prepared.columns)
        outputs.emplace_back(*column.column, *column.config);
    return outputs;
}

// A raw cell's plain value as CSV text; none, the empty field of a text file, stays empty.
QString rawText(const RawCell &cell)
{
    const Value value = cell.toSimple();
    if (value.isNone())
        return QString();
    return value.isText() ? value.text() : value.defaultText();
}

void writeText(const QString &path, const OutputText &text, std::string_view lineEnd)
{
    WrittenFile file(path);
    text.forEachPiece([&file](std::string_view piece) { file.write(piece); });
    file.write(lineEnd);
    file.finish();
}

// Writes a file into the output folder on a worker thread: a big table's file takes seconds
// to encode and write, and the window must stay responsive meanwhile. A failure reaches the
// caller as it was thrown.
QCoro::Task<QString> writeOnWorker(QString fileName, std::function<void(const QString &)> fill)
{
    auto work = [&fileName, &fill] { return writeIntoOutputFolder(fileName, fill); };
    co_return co_await onWorker(std::move(work));
}

QCoro::Task<void> writeTextFile(
    FileSaver *saver, QString fileName, OutputText text, std::string_view lineEnd)
{
    // A local: the compiler mishandles a converted lambda built inside the awaited call.
    const std::function<void(const QString &)> fill
        = [text, lineEnd](const QString &path) { writeText(path, text, lineEnd); };
    saver->xfile = co_await writeOnWorker(fileName, fill);
}

// A text output file: the content given by getStream is `text`; the file written gets
// `lineEnd` after it (CSV files end every row with one). A big text is held in a file on
// disk from here on, written on a worker; where that fails it stays in memory.
QCoro::Task<void> handOverText(const QString &fileName, const QString &extension, OutputText text,
    std::string_view lineEnd, const OnFile &onFile)
{
    if (text.size >= heldInFileFrom) {
        std::optional<QString> folder;
        try {
            folder = outputFolder();
        } catch (const OutputError &) {
        }
        if (folder) {
            const auto hold = [&text, &folder] { return heldInFile(text, *folder); };
            if (std::optional<OutputText> held = co_await onWorker(hold))
                text = std::move(*held);
        }
    }
    auto saver = std::make_shared<FileSaver>(extension);
    saver->getStream = [text] {
        QByteArray bytes;
        bytes.reserve(qsizetype(text.size));
        text.forEachPiece([&bytes](std::string_view piece) {
            bytes.append(piece.data(), qsizetype(piece.size()));
        });
        return ByteChunks { bytes };
    };
    saver->processor = [raw = saver.get(), fileName, text, lineEnd] {
        return writeTextFile(raw, fileName, text, lineEnd);
    };
    onFile(fileName, std::move(saver));
}

// Rows grouped by evaluated file name: one writer per name, in order of first occurrence.
template <class Writer> struct FileGroups {
    struct File {
        QString fileName;
        Writer writer;
    };
    std::vector<File> files;
    QHash<QString, size_t> bySafeName;

    // The file of that (safe) name, made with `make` on its first row.
    template <class Make> File &file(const QString &safeName, Make make)
    {
        // Rows mostly go to the file of the row before.
        if (m_last < files.size() && safeName == m_lastName)
            return files[m_last];
        if (const auto found = bySafeName.constFind(safeName); found != bySafeName.cend()) {
            m_last = *found;
        } else {
            m_last = files.size();
            bySafeName.insert(safeName, files.size());
            files.push_back(make());
        }
        m_lastName = safeName;
        return files[m_last];
    }

private:
    size_t m_last = size_t(-1);
    QString m_lastName;
};

// Without a file name formula every row of an export goes to its one file, so a big table's
// rows are written in ranges on several threads, each range by a writer of its own, and the
// pieces put together in table order: the same bytes as one writer over all the rows.
bool writesInRanges(const ExportConfig &exportConfig, const RuntimeContext &context)
{
    return !exportConfig.fileNameFormula.value_or(false)
        && parallelWorkersFor(context.rows.size()) > 1;
}

// The claimed name of the one file of an export that writesInRanges, else none.
std::optional<QString> rangedFile(const ExportConfig &exportConfig, const RuntimeContext &context,
    const RowName &fileName, const Preparation &prepared, Workbooks &workbooks,
    const QString &extension)
{
    if (!writesInRanges(exportConfig, context))
        return std::nullopt;
    std::vector<Value> values;
    const QString name
        = fileName.of(context.rows.front(), prepared.columns, values, prepared.variables);
    return workbooks.fileNames.claim(name, extension);
}

// Hands what write(worker, begin, end) made of each range of the rows to take(piece), in
// table order, on this thread as each batch of ranges ends, so that no more than a batch of
// pieces waits at a time. The rows are written by the workers of forEachRowRange, so
// `worker` names what the call may use alone (its column outputs). The first throw of take
// ends the taking and is rethrown once the rows are done.
template <class Piece>
QCoro::Task<void> piecesByBatch(size_t count,
    std::function<Piece(size_t worker, size_t begin, size_t end)> write,
    std::function<void(Piece &&piece)> take)
{
    std::mutex mutex;
    std::vector<std::pair<size_t, Piece>> pieces;
    const std::function<void(size_t, size_t, size_t)> work
        = [&](size_t worker, size_t begin, size_t end) {
              Piece piece = write(worker, begin, end);
              const std::lock_guard lock(mutex);
              pieces.emplace_back(begin, std::move(piece));
          };
    std::exception_ptr failure;
    const std::function<void(size_t)> afterBatch = [&](size_t) {
        std::sort(pieces.begin(), pieces.end(),
            [](const auto &a, const auto &b) { return a.first < b.first; });
        for (auto &[begin, piece] : pieces) {
            if (failure)
                break;
            try {
                take(std::move(piece));
            } catch (...) {
                failure = std::current_exception();
            }
        }
        pieces.clear();
    };
    co_await forEachRowRange(count, parallelWorkersFor(count), work, afterBatch);
    if (failure)
        std::rethrow_exception(failure);
}

// What write(worker, begin, end) made of each range of the rows, in table order.
template <class Piece>
QCoro::Task<std::vector<Piece>> piecesInOrder(
    size_t count, std::function<Piece(size_t worker, size_t begin, size_t end)> write)
{
    std::vector<Piece> ordered;
    const std::function<void(Piece &&)> take
        = [&ordered](Piece &&piece) { ordered.push_back(std::move(piece)); };
    co_await piecesByBatch<Piece>(count, std::move(write), take);
    co_return ordered;
}

// The column outputs of each worker of piecesInOrder.
std::vector<std::vector<ColumnOutput>> workerOutputs(const Preparation &prepared, size_t count)
{
    std::vector<std::vector<ColumnOutput>> outputs;
    for (size_t w = parallelWorkersFor(count); w > 0; --w)
        outputs.push_back(columnOutputs(prepared));
    return outputs;
}

void writeCsvRow(CsvWriter &writer, const std::vector<ColumnOutput> &outputs,
    const Preparation &prepared, const TableRow &row, bool keepUnmapped)
{
    writer.beginRow();
    for (size_t i = 0; i < outputs.size(); ++i)
        outputs[i].appendCsv(writer.nextField(), exportedValue(row, prepared.columns[i].index));
    if (keepUnmapped) {
        for (const RawCell &cell : row.rawCells) {
            const QString text = rawText(cell);
            for (uint32_t n = 0; n < cell.repeat; ++n)
                appendCsvField(writer.nextField(), text);
        }
    }
}

QCoro::Task<void> saveCsvInRanges(const RuntimeContext &context, bool keepUnmapped,
    const Preparation &prepared, QString fileName, const OnFile &onFile)
{
    const std::vector<TableRow> &rows = context.rows;
    const std::vector<std::vector<ColumnOutput>> outputs = workerOutputs(prepared, rows.size());
    const std::function<std::vector<std::string>(size_t, size_t, size_t)> write
        = [&](size_t worker, size_t begin, size_t end) {
              CsvWriter writer;
              for (size_t n = begin; n < end; ++n)
                  writeCsvRow(writer, outputs[worker], prepared, rows[n], keepUnmapped);
              return writer.takeChunks();
          };
    std::vector<std::vector<std::string>> pieces
        = co_await piecesInOrder<std::vector<std::string>>(rows.size(), write);
    CsvWriter header;
    header.addRow(std::vector<QString>(prepared.header.begin(), prepared.header.end()));
    std::vector<std::string> chunks = header.takeChunks();
    for (std::vector<std::string> &piece : pieces) {
        if (piece.empty())
            continue;
        chunks.emplace_back("\r\n"); // what the first row of the range follows
        std::move(piece.begin(), piece.end(), std::back_inserter(chunks));
    }
    co_await handOverText(fileName, u"csv"_s, chunksText(std::move(chunks)), "\r\n", onFile);
}

QCoro::Task<void> saveCsv(const RuntimeContext &context, bool keepUnmapped,
    const ExportConfig &exportConfig, const Preparation &prepared, Workbooks &workbooks,
    const OnFile &onFile)
{
    const RowName fileName(
        exportConfig.fileName, exportConfig.fileNameFormula, prepared.columnIds, safeFileName);
    if (const auto file
        = rangedFile(exportConfig, context, fileName, prepared, workbooks, u"csv"_s)) {
        co_await saveCsvInRanges(context, keepUnmapped, prepared, *file, onFile);
        co_return;
    }
    std::vector<Value> values;
    const std::vector<QString> header(prepared.header.begin(), prepared.header.end());
    const std::vector<ColumnOutput> outputs = columnOutputs(prepared);
    FileGroups<CsvWriter> groups;
    YieldClock clock;
    for (const TableRow &row : context.rows) {
        if (clock.due())
            co_await clock.yield();
        const QString name = fileName.of(row, prepared.columns, values, prepared.variables);
        CsvWriter &writer = groups
                                .file(name,
                                    [&] {
                                        typename FileGroups<CsvWriter>::File made {
                                            workbooks.fileNames.claim(name, u"csv"_s), CsvWriter()
                                        };
                                        made.writer.addRow(header);
                                        return made;
                                    })
                                .writer;
        writeCsvRow(writer, outputs, prepared, row, keepUnmapped);
    }
    for (auto &file : groups.files)
        co_await handOverText(
            file.fileName, u"csv"_s, chunksText(file.writer.takeChunks()), "\r\n", onFile);
}

// One row as a JSON object: the exported columns by header position, then the row's raw
// cells.
void writeJsonRow(JsonRowsWriter &writer, const std::vector<ColumnOutput> &outputs,
    const Preparation &prepared, const TableRow &row, bool keepUnmapped)
{
    const auto appendValue = [&](std::string &out, qsizetype position) {
        const size_t p = size_t(position);
        if (p < outputs.size()) {
            outputs[p].appendJson(out, exportedValue(row, prepared.columns[p].index));
            return;
        }
        const size_t raw = p - outputs.size();
        const RawCell *cell = keepUnmapped ? rawCellAt(row.rawCells, raw) : nullptr;
        if (cell)
            appendJsonValue(out, cell->toSimple());
        else
            out += "null";
    };
    try {
        writer.addRow(appendValue);
    } catch (const JsonWriteError &error) {
        throw OutputError(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<void> saveJsonInRanges(const RuntimeContext &context, bool keepUnmapped,
    const Preparation &prepared, QString fileName, const OnFile &onFile)
{
    const std::vector<TableRow> &rows = context.rows;
    const std::vector<std::vector<ColumnOutput>> outputs = workerOutputs(prepared, rows.size());
    const std::function<JsonRows(size_t, size_t, size_t)> write
        = [&](size_t worker, size_t begin, size_t end) {
              JsonRowsWriter writer(prepared.header);
              for (size_t n = begin; n < end; ++n)
                  writeJsonRow(writer, outputs[worker], prepared, rows[n], keepUnmapped);
              return writer.finish();
          };
    std::vector<JsonRows> pieces = co_await piecesInOrder<JsonRows>(rows.size(), write);
    co_await handOverText(
        fileName, u"json"_s, jsonText(JsonRows::joined(std::move(pieces))), "", onFile);
}

QCoro::Task<void> saveJson(const RuntimeContext &context, bool keepUnmapped,
    const ExportConfig &exportConfig, const Preparation &prepared, Workbooks &workbooks,
    const OnFile &onFile)
{
    const RowName fileName(
        exportConfig.fileName, exportConfig.fileNameFormula, prepared.columnIds, safeFileName);
    if (const auto file
        = rangedFile(exportConfig, context, fileName, prepared, workbooks, u"json"_s)) {
        co_await saveJsonInRanges(context, keepUnmapped, prepared, *file, onFile);
        co_return;
    }
    std::vector<Value> values;
    const std::vector<ColumnOutput> outputs = columnOutputs(prepared);
    FileGroups<JsonRowsWriter> groups;
    YieldClock clock;
    for (const TableRow &row : context.rows) {
        if (clock.due())
            co_await clock.yield();
        const QString name = fileName.of(row, prepared.columns, values, prepared.variables);
        auto &file = groups.file(name, [&] {
            return typename FileGroups<JsonRowsWriter>::File {
                workbooks.fileNames.claim(name, u"json"_s), JsonRowsWriter(prepared.header)
            };
        });
        writeJsonRow(file.writer, outputs, prepared, row, keepUnmapped);
    }
    for (auto &file : groups.files)
        co_await handOverText(file.fileName, u"json"_s, jsonText(file.writer.finish()), "", onFile);
}

// The number format of an exported column in a workbook; none for a text column.
std::optional<QString> columnFormatCode(const TableColumn &column, const ExportColumnConfig &config)
{
    switch (column.type) {
    case ColumnType::date: {
        QString dateTemplate
            = config.format && !config.format->isEmpty() ? *config.format : column.format;
        const QString &locale
            = config.locale && !config.locale->isEmpty() ? *config.locale : column.locale;
        if (dateTemplate.isEmpty())
            dateTemplate = defaultDateTemplate();
        return toEcmaFmtCode(dateTemplate, locale);
    }
    case ColumnType::number: {
        // An output format that is set, even to the empty text, overrides the column's.
        const QString code = config.format ? *config.format : column.format;
        return code.isEmpty() ? u"General"_s : code;
    }
    case ColumnType::text:
        return std::nullopt;
    }
    return std::nullopt;
}

// The header row, first in a sheet; with the room for `rows` rows after it when the export
// knows them all go there.
void addHeaderRow(OutputSheet &sheet, const Preparation &prepared, int64_t rows)
{
    if (rows > 0)
        sheet.reserve(rows + 1, prepared.header.size());
    sheet.beginRow();
    for (const QString &title : prepared.header)
        sheet.addCell(SpreadsheetCell::text(title));
}

void addSheetRow(
    OutputSheet &sheet, const Preparation &prepared, const TableRow &row, bool keepUnmapped)
{
    sheet.beginRow();
    for (const ExportedColumn &column : prepared.columns)
        sheet.addCell(postProcessExcel(*column.column, exportedValue(row, column.index)));
    if (keepUnmapped) {
        for (const RawCell &cell : row.rawCells) {
            const std::optional<SpreadsheetCell> excel = cell.toExcel();
            for (uint32_t n = 0; n < cell.repeat; ++n)
                sheet.addCell(excel);
        }
    }
}

// Adds every row of the table to `sheet`: each range into a sheet of its own on a worker,
// appended in table order on this thread as its batch ends.
QCoro::Task<void> fillSheetInRanges(OutputSheet &sheet, const RuntimeContext &context,
    const Preparation &prepared, bool keepUnmapped)
{
    const std::vector<TableRow> &rows = context.rows;
    const std::function<std::unique_ptr<OutputSheet>(size_t, size_t, size_t)> fill
        = [&](size_t, size_t begin, size_t end) {
              auto piece = std::make_unique<OutputSheet>(sheet.name());
              piece->reserve(int64_t(end - begin), prepared.header.size());
              for (size_t n = begin; n < end; ++n)
                  addSheetRow(*piece, prepared, rows[n], keepUnmapped);
              return piece;
          };
    const std::function<void(std::unique_ptr<OutputSheet> &&)> append
        = [&sheet](std::unique_ptr<OutputSheet> &&piece) { sheet.append(std::move(*piece)); };
    co_await piecesByBatch<std::unique_ptr<OutputSheet>>(rows.size(), fill, append);
}

QCoro::Task<void> saveXlsx(const RuntimeContext &context, bool keepUnmapped,
    const ExportConfig &exportConfig, const Preparation &prepared, Workbooks &workbooks)
{
    if (prepared.header.size() > maxSheetColumns)
        throw OutputError(
            u"A sheet cannot hold more than %1 columns; this output has %2"_s.arg(maxSheetColumns)
                .arg(prepared.header.size()));
    const RowName fileName(
        exportConfig.fileName, exportConfig.fileNameFormula, prepared.columnIds, safeFileName);
    const RowName sheetName(
        exportConfig.sheetName, exportConfig.sheetNameFormula, prepared.columnIds, safeSheetName);
    std::vector<OutputSheet *> written;
    QSet<OutputSheet *> writtenSet;
    std::vector<Value> values;
    const auto sheetFor = [&](const QString &name, const QString &safeSheet) -> OutputSheet & {
        Workbooks::Entry *entry = workbooks.byName.find(name);
        if (!entry) {
            entry = &workbooks.byName.set(name,
                { workbooks.fileNames.claim(name, u"xlsx"_s), std::make_shared<OutputWorkbook>() });
        }
        return entry->workbook->sheet(safeSheet);
    };
    // Without name formulas every row of the export lands in one sheet: a big table's are
    // added in ranges on every core.
    const bool oneSheet = !exportConfig.fileNameFormula.value_or(false)
        && !exportConfig.sheetNameFormula.value_or(false);
    const bool inRanges = oneSheet && parallelWorkersFor(context.rows.size()) > 1;
    if (inRanges) {
        const TableRow &first = context.rows.front();
        OutputSheet &sheet
            = sheetFor(fileName.of(first, prepared.columns, values, prepared.variables),
                sheetName.of(first, prepared.columns, values, prepared.variables));
        if (sheet.rowCount() == 0)
            addHeaderRow(sheet, prepared, int64_t(context.rows.size()));
        co_await fillSheetInRanges(sheet, context, prepared, keepUnmapped);
        written.push_back(&sheet);
    }
    // The sheet of the row before, by its file and sheet names.
    OutputSheet *last = nullptr;
    QString lastName;
    QString lastSheetName;
    static const std::vector<TableRow> noRows;
    const std::vector<TableRow> &rowsLeft = inRanges ? noRows : context.rows;
    YieldClock clock;
    for (const TableRow &row : rowsLeft) {
        if (clock.due())
            co_await clock.yield();
        const QString name = fileName.of(row, prepared.columns, values, prepared.variables);
        const QString safeSheet = sheetName.of(row, prepared.columns, values, prepared.variables);
        if (!last || name != lastName || safeSheet != lastSheetName) {
            last = &sheetFor(name, safeSheet);
            lastName = name;
            lastSheetName = safeSheet;
            if (!writtenSet.contains(last)) {
                writtenSet.insert(last);
                written.push_back(last);
            }
        }
        OutputSheet &sheet = *last;
        if (sheet.rowCount() == 0)
            addHeaderRow(sheet, prepared, oneSheet ? int64_t(context.rows.size()) : 0);
        addSheetRow(sheet, prepared, row, keepUnmapped);
    }
    for (size_t p = 0; p < prepared.columns.size() && !written.empty(); ++p) {
        const ExportedColumn &column = prepared.columns[p];
        if (const auto code = columnFormatCode(*column.column, *column.config)) {
            for (OutputSheet *sheet : written)
                sheet->setColumnFormat(int64_t(p), *code);
        }
    }
}

QCoro::Task<void> writeXlsxIntoFolder(
    FileSaver *saver, QString fileName, std::shared_ptr<const OutputWorkbook> workbook)
{
    const QString folder = outputFolder();
    const std::function<void(const QString &)> fill
        = [workbook, folder](const QString &path) { writeXlsxFile(*workbook, path, folder); };
    saver->xfile = co_await writeOnWorker(fileName, fill);
}

// The encoder writes files only, so the bytes pass through a private temporary file.
QByteArray encodeXlsx(const OutputWorkbook &workbook)
{
    const QString folder = outputFolder();
    QTemporaryFile file(folder + u"/.encoding-XXXXXX.xlsx"_s);
    if (!file.open())
        throw OutputError(u"Could not create a file in %1 (%2)"_s.arg(folder, file.errorString()));
    file.close();
    try {
        writeXlsxFile(workbook, file.fileName(), folder);
    } catch (const WriteFailure &failure) {
        throw OutputError(
            u"Could not write the workbook (%1)"_s.arg(QString::fromUtf8(failure.what())));
    }
    return readWholeFile(file.fileName());
}

} // namespace

QCoro::Task<void> saveStage(const RuntimeContext &context, bool keepUnmapped,
    const ExportConfig &exportConfig, Workbooks &workbooks, OnFile onFile)
{
    const Preparation prepared = prepare(context, keepUnmapped, exportConfig);
    if (exportConfig.format == u"csv")
        co_await saveCsv(context, keepUnmapped, exportConfig, prepared, workbooks, onFile);
    else if (exportConfig.format == u"json")
        co_await saveJson(context, keepUnmapped, exportConfig, prepared, workbooks, onFile);
    else if (exportConfig.format == u"xlsx")
        co_await saveXlsx(context, keepUnmapped, exportConfig, prepared, workbooks);
    else
        throw OutputError(u"Unknown output format: %1"_s.arg(exportConfig.format));
}

void handOverWorkbooks(Workbooks &workbooks, const OnFile &onFile)
{
    for (const auto &[name, entry] : workbooks.byName) {
        auto saver = std::make_shared<FileSaver>(u"xlsx"_s);
        std::shared_ptr<const OutputWorkbook> workbook = entry.workbook;
        saver->getStream = [workbook] { return ByteChunks { encodeXlsx(*workbook) }; };
        saver->processor = [raw = saver.get(), fileName = entry.fileName, workbook] {
            return writeXlsxIntoFolder(raw, fileName, workbook);
        };
        onFile(entry.fileName, std::move(saver));
    }
    // Handed over: later exports must not change these files.
    workbooks.byName.clear();
}

} // namespace plenwick
