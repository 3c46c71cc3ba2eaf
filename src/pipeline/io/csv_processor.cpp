#include "pipeline/io/csv_processor.h"

#include "format/date_template.h"
#include "format/fixed_digit_pattern.h"
#include "formula/cast.h"
#include "pipeline/contracts/on_worker.h"
#include "pipeline/contracts/release_off_thread.h"
#include "pipeline/io/csv_block_read.h"
#include "pipeline/io/processor_error.h"
#include "pipeline/io/short_ascii_text.h"
#include "pipeline/io/text_interner.h"
#include "pipeline/io/utf8_input.h"
#include "platform/allocator_tuning.h"
#include "platform/number_text.h"

#include <algorithm>
#include <charconv>

namespace plenwick {

using namespace Qt::StringLiterals;

namespace {

std::optional<DateTime> toDateTime(const QString &text, const QString &format)
{
    return tryParseDT(format.isEmpty() ? defaultDateTemplate() : format, text);
}

// The date pattern reader of a template when its fields are all fixed-width numbers: the
// date parser tries it first too, so a text it reads gives the parser's own result.
std::optional<FixedDigitPattern> fixedPatternOf(const QString &format)
{
    return FixedDigitPattern::of(datePattern(format.isEmpty() ? defaultDateTemplate() : format));
}

QString textOf(QByteArrayView utf8)
{
    return QString::fromUtf8(utf8);
}

// The number of a cell of plain digits with at most one ".", the form most number cells
// take: parseDecimal hands the very same characters to from_chars, so the value is its own.
// None for anything else (signs, white space, exponents, long digit runs), which takes the
// general reading.
std::optional<double> plainDecimal(QByteArrayView bytes)
{
    constexpr qsizetype longest = 17;
    if (bytes.isEmpty() || bytes.size() > longest)
        return std::nullopt;
    bool digit = false;
    bool dot = false;
    for (const char c : bytes) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !dot)
            dot = true;
        else
            return std::nullopt;
    }
    if (!digit)
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
    if (error != std::errc() || end != bytes.data() + bytes.size())
        return std::nullopt;
    return value;
}

// The data rows as the shared build loop reads them. Most cells are plain slices of the
// file: they convert straight from their bytes and their texts are shared per file column;
// the others take the general conversion (csvCellData).
//
// Given the table to release, the source gives back each span of built rows' bytes and cells
// as the build finishes with it; its shared texts then keep copies of their keys, since the
// bytes they were read from are gone.
class CsvBuildSource final : public BuildSource {
public:
    explicit CsvBuildSource(const CsvTableView &rows, CsvTable *release = nullptr) :
        m_rows(rows), m_release(release)
    {
    }

    std::unique_ptr<BuildSource> forRange() const override
    {
        return std::make_unique<CsvBuildSource>(m_rows, m_release);
    }
    void rowsBuilt(qsizetype begin, qsizetype end) override
    {
        if (m_release)
            m_release->releaseRows(m_rows.tableRow(begin), m_rows.tableRow(end));
    }
    qsizetype rowCount() const override { return m_rows.rowCount(); }
    qsizetype positionCount(qsizetype row) const override { return m_rows.cellCount(row); }
    ConvertedCell cellData(qsizetype row, qsizetype fileIndex, const TableColumn &column) override
    {
        if (fileIndex < 0 || fileIndex >= m_rows.cellCount(row))
            return ConvertedCell::failed(missingCellError(row, fileIndex));
        if (m_rows.isNone(row, fileIndex))
            return ConvertedCell { Value::emptyText(), QString() };
        const std::optional<QByteArrayView> bytes = m_rows.slice(row, fileIndex);
        if (!bytes && column.type == ColumnType::text)
            return ConvertedCell { Value::compactText(QStringView(m_rows.text(row, fileIndex))),
                QString() };
        if (!bytes)
            return csvCellData(Value(m_rows.text(row, fileIndex)), column);
        switch (column.type) {
        case ColumnType::text: {
            // A short ASCII text is held in the cell itself, where sharing it saves nothing.
            if (std::optional<Value> inlined = Value::inlineText(*bytes))
                return ConvertedCell { std::move(*inlined), QString() };
            // Shared texts take the compact form too: a column's repeated texts are many
            // (each range of rows shares its own), and a UTF-16 copy of each cost more than
            // sharing saved where they repeat only a few times.
            Value text
                = interner(fileIndex).get(*bytes, [&] { return Value::compactText(*bytes); });
            return ConvertedCell { std::move(text), QString() };
        }
        case ColumnType::number:
            if (const auto number = plainDecimal(*bytes))
                return ConvertedCell { *number, QString() };
            if (m_ascii.assign(*bytes)) {
                if (const auto number = parseDecimal(m_ascii.view()))
                    return ConvertedCell { *number, QString() };
                return ConvertedCell::failed(
                    cellErrorText(u"#ERROR: Invald number ", Value(textOf(*bytes))));
            }
            break;
        case ColumnType::date:
            if (const FixedDigitPattern *fixed = fixedPattern(column.format);
                fixed && m_ascii.assign(*bytes)) {
                if (auto moment = fixed->read(m_ascii.borrowed()))
                    return ConvertedCell { *moment, QString() };
            }
            break;
        }
        return csvCellData(Value(textOf(*bytes)), column);
    }
    RawCell rawCell(qsizetype row, qsizetype position) const override
    {
        return RawCell::fromValue(
            m_rows.isNone(row, position) ? Value() : Value(m_rows.text(row, position)));
    }

private:
    TextInterner<Value> &interner(qsizetype fileIndex)
    {
        // A text file's texts that are not shared take compact boxes of their own, hardly
        // bigger than a shared text's entry while the file is read, and copied more cheaply
        // when a stage moves rows: sharing pays where most cells repeat, not one in eight.
        constexpr qsizetype shareOneIn = 2;
        while (size_t(fileIndex) >= m_interners.size())
            m_interners.emplace_back(m_release != nullptr, shareOneIn);
        return m_interners[size_t(fileIndex)];
    }

    // Remembered per date template of the build (a build has a few); null when the template
    // is not all fixed-width numbers.
    const FixedDigitPattern *fixedPattern(const QString &format)
    {
        auto known = std::find_if(m_fixedPatterns.begin(), m_fixedPatterns.end(),
            [&](const auto &entry) { return entry.first == format; });
        if (known == m_fixedPatterns.end())
            known = m_fixedPatterns.emplace(known, format, fixedPatternOf(format));
        return known->second ? &*known->second : nullptr;
    }

    const CsvTableView &m_rows;
    CsvTable *m_release;
    std::vector<TextInterner<Value>> m_interners; // by file column
    std::vector<std::pair<QString, std::optional<FixedDigitPattern>>> m_fixedPatterns;
    ShortAsciiText m_ascii;
};

} // namespace

ConvertedCell csvCellData(const Value &cell, const TableColumn &column)
{
    if (cell.isNone())
        return ConvertedCell { Value::emptyText(), QString() };
    const QString &text = cell.text();
    switch (column.type) {
    case ColumnType::date:
        if (auto moment = toDateTime(text, column.format))
            return ConvertedCell { *moment, QString() };
        return ConvertedCell::failed(cellErrorText(u"#ERROR: Invalid date ", cell));
    case ColumnType::number:
        if (const auto number = Cast(cell).toDouble(); number.ok && number.value)
            return ConvertedCell { *number.value, QString() };
        return ConvertedCell::failed(cellErrorText(u"#ERROR: Invald number ", cell));
    case ColumnType::text:
        break;
    }
    return ConvertedCell { Cast(cell).toStr().value.value_or(u""_s), QString() };
}

CsvProcessorService::CsvProcessorService(std::unique_ptr<ByteStream> byteStream) :
    m_byteStream(std::move(byteStream))
{
}

namespace {

// What the worker hands back: the rows, or the text of the failure.
struct ParsedCsv {
    CsvTable table;
    QString error;
    bool failed = false;
};

// Shared, so the table is not copied when the result is taken on the UI thread.
std::shared_ptr<ParsedCsv> parseCsv(QByteArray bytes)
{
    auto result = std::make_shared<ParsedCsv>();
    ParsedCsv &parsed = *result;
    try {
        checkUtf8(bytes);
        const qsizetype start = byteOrderMarkLength(bytes);
        parsed.table = readCsv(std::move(bytes), start);
    } catch (const ProcessorError &error) {
        parsed.error = error.text();
        parsed.failed = true;
    }
    return result;
}

// A file read on the worker, in blocks straight into one buffer, while its pieces are
// checked and read behind it; a failing read gives the stream's error as it stands. The
// progress follows the bytes in, against the size the file had.
std::shared_ptr<ParsedCsv> readAndParseCsv(
    std::shared_ptr<ByteStream> stream, std::shared_ptr<LoadProgress> progress)
{
    auto result = std::make_shared<ParsedCsv>();
    ParsedCsv &parsed = *result;
    try {
        const qsizetype block = stream->blockSize();
        // Room for one block more than the size: a file read to its end takes one more read.
        const qsizetype expected = std::max<qsizetype>(stream->sizeHint(), 0);
        qsizetype capacity = expected + block;
        QByteArray bytes(capacity, Qt::Uninitialized);
        adviseHugePages(bytes.data(), size_t(capacity));
        qsizetype filled = 0;
        CsvBlockRead scan(block);
        try {
            // The size it had is read on several threads at once, the scan behind them; what
            // it grew by since, in turn.
            filled = stream->readDirectlyInParallel(
                bytes.data(), expected, readerThreads(), [&](qsizetype arrived) {
                    scan.arrived(bytes.constData(), arrived);
                    if (expected > 0)
                        progress->set(double(arrived) / double(expected));
                });
            for (;;) {
                if (capacity - filled < block) {
                    // The file grew while it was read.
                    scan.pause();
                    capacity = std::max(capacity * 2, filled + block);
                    bytes.resize(capacity);
                }
                const qsizetype read = stream->readDirectly(bytes.data() + filled, block);
                if (read == 0)
                    break;
                filled += read;
                scan.arrived(bytes.constData(), filled);
            }
        } catch (...) {
            stream->cancel();
            throw;
        }
        bytes.resize(filled);
        parsed.table = scan.finish(std::move(bytes));
    } catch (const ProcessorError &error) {
        parsed.error = error.text();
        parsed.failed = true;
    }
    return result;
}

} // namespace

QCoro::Task<void> CsvProcessorService::load()
{
    // Checking and splitting a large file takes far longer than a frame, so a worker does it
    // (and reads a file too, while it scans); the loader may be gone by the time it finishes.
    const std::weak_ptr<const bool> alive = m_alive;
    std::shared_ptr<ParsedCsv> result;
    if (m_byteStream->readsDirectly()) {
        auto readAndParse = [stream = m_byteStream, progress = m_progress] {
            return readAndParseCsv(stream, progress);
        };
        result = co_await onWorker(std::move(readAndParse));
    } else {
        QByteArray bytes = co_await readAllBytes(*m_byteStream);
        if (alive.expired()) {
            releaseOffThread(std::move(bytes));
            co_return;
        }
        auto parse = [bytes = std::move(bytes)]() mutable { return parseCsv(std::move(bytes)); };
        result = co_await onWorker(std::move(parse));
    }
    // A whole file that nobody waits for any more is let go of off the window's thread.
    if (alive.expired()) {
        releaseOffThread(std::move(result));
        co_return;
    }
    ParsedCsv &parsed = *result;
    if (parsed.failed)
        throw ProcessorError(parsed.error);
    m_dataRows = CsvTableView();
    m_headerNames.clear();
    m_rawRows = std::move(parsed.table);
    m_released = false;
}

bool CsvProcessorService::canReloadAfterRelease() const
{
    return m_byteStream->reopened() != nullptr;
}

QCoro::Task<void> CsvProcessorService::reloadAfterRelease()
{
    if (!m_released)
        co_return;
    std::unique_ptr<ByteStream> stream = m_byteStream->reopened();
    if (!stream)
        throwIfReleased();
    m_byteStream = std::move(stream);
    co_await load();
}

void CsvProcessorService::throwIfReleased() const
{
    if (m_released)
        throw ProcessorError(u"the file was let go after its rows were built; load it again"_s);
}

void CsvProcessorService::preprocess(const LoadTableConfig &config)
{
    throwIfReleased();
    const qsizetype skipRows
        = qsizetype(std::clamp<int64_t>(config.skipRows, 0, m_rawRows.rowCount()));
    const qsizetype skipColumns = qsizetype(std::max<int64_t>(config.skipColumns, 0));
    m_dataRows = CsvTableView(m_rawRows, skipRows, skipColumns);
    m_headerNames.clear();
    if (m_dataRows.rowCount() == 0)
        throw ProcessorError(m_rawRows.rowCount() == 0 ? u"the file is empty"_s
                                                       : u"no rows left after the skipped rows"_s);
    const qsizetype cells = m_dataRows.cellCount(0);
    if (config.includeHeader) {
        for (qsizetype i = 0; i < cells; ++i)
            m_headerNames.append(m_dataRows.isNone(0, i) ? u"null"_s : m_dataRows.text(0, i));
        m_dataRows.dropFirstRow();
    } else {
        m_headerNames.fill(u"unknown"_s, cells);
    }
    if (m_headerNames.size() > maxColumns)
        throw ProcessorError(u"too many columns"_s);
}

QStringList CsvProcessorService::columnData(qsizetype index)
{
    throwIfReleased();
    QStringList texts;
    const qsizetype rows = std::min(m_dataRows.rowCount(), previewRowCount);
    for (qsizetype r = 0; r < rows; ++r) {
        const bool present
            = index >= 0 && index < m_dataRows.cellCount(r) && !m_dataRows.isNone(r, index);
        texts.append(present ? m_dataRows.text(r, index) : u""_s);
    }
    return texts;
}

ColumnList CsvProcessorService::tableColumns()
{
    throwIfReleased();
    ColumnList columns;
    const bool hasData = m_dataRows.rowCount() > 0;
    for (qsizetype i = 0; i < m_headerNames.size(); ++i) {
        bool numbers = hasData;
        if (hasData) {
            const QStringList sample = columnData(i);
            numbers = std::all_of(sample.begin(), sample.end(),
                [](const QString &text) { return Cast(text).toDouble().ok; });
        }
        columns.push_back(std::make_shared<TableColumn>(
            m_headerNames[i], numbers ? ColumnType::number : ColumnType::text));
    }
    return columns;
}

std::vector<TableRow> CsvProcessorService::build(
    const PipelineDetail &detail, RuntimeConfig &config)
{
    throwIfReleased();
    CsvBuildSource source(m_dataRows, m_releaseOnBuild ? &m_rawRows : nullptr);
    m_released = m_releaseOnBuild;
    return buildMappedRows(detail, config, m_headerNames, source);
}

std::vector<TableRow> CsvProcessorService::simpleBuild()
{
    throwIfReleased();
    std::vector<TableRow> rows;
    rows.reserve(size_t(m_dataRows.rowCount()));
    std::vector<TextInterner<Value>> interners(size_t(m_headerNames.size()));
    for (qsizetype r = 0; r < m_dataRows.rowCount(); ++r) {
        const qsizetype cells = m_dataRows.cellCount(r);
        ValueList values(static_cast<size_t>(cells));
        const qsizetype named = std::min(cells, m_headerNames.size());
        for (qsizetype i = 0; i < named; ++i) {
            if (m_dataRows.isNone(r, i))
                values[size_t(i)] = Value::emptyText();
            else if (const auto bytes = m_dataRows.slice(r, i))
                values[size_t(i)] = interners[size_t(i)].get(
                    *bytes, [&] { return Value(textOf(*bytes)); },
                    [&] { return Value::compactText(*bytes); });
            else
                values[size_t(i)] = m_dataRows.text(r, i);
        }
        rows.emplace_back(std::move(values));
    }
    return rows;
}

QString CsvProcessorService::shownText(qsizetype row, qsizetype column) const
{
    if (m_released || row < 0 || row >= m_dataRows.rowCount() || column < 0
        || column >= std::min(m_dataRows.cellCount(row), m_headerNames.size())
        || m_dataRows.isNone(row, column))
        return {};
    return m_dataRows.text(row, column);
}

ValueList CsvProcessorService::dataRow(qsizetype index) const
{
    throwIfReleased();
    ValueList values;
    const qsizetype cells = m_dataRows.cellCount(index);
    values.reserve(size_t(cells));
    for (qsizetype i = 0; i < cells; ++i)
        values.push_back(m_dataRows.isNone(index, i) ? Value() : Value(m_dataRows.text(index, i)));
    return values;
}

} // namespace plenwick
