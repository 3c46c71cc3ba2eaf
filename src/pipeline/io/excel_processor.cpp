#include "pipeline/io/excel_processor.h"

#include "format/date_code_format.h"
#include "pipeline/contracts/on_worker.h"
#include "pipeline/contracts/release_off_thread.h"
#include "pipeline/io/excel_cell.h"
#include "pipeline/io/processor_error.h"
#include "pipeline/io/text_interner.h"
#include "platform/error_excerpt.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <tuple>
#include <vector>

namespace plenwick {

using namespace Qt::StringLiterals;

namespace {

// simpleBuild makes one value per entry of the rectangle; a sheet whose sparse extent is far
// larger than its file could otherwise exhaust memory there. A view that makes its texts a
// page at a time keeps the same bound, so a sheet shows the same way either way.
constexpr qsizetype maxShownCells = 20'000'000;

// What the worker hands back: plain data, and the reader's failure as text, since only
// QException subclasses cross a QFuture.
struct DecodedWorkbook {
    std::shared_ptr<const XlsxWorkbook> workbook;
    QString error;
};

DecodedWorkbook decodeWorkbook(const QByteArray &bytes, LoadProgress &progress)
{
    try {
        return { std::make_shared<const XlsxWorkbook>(readXlsxWorkbook(bytes, {}, &progress)),
            QString() };
    } catch (const std::exception &error) {
        return { nullptr, QString::fromUtf8(error.what()) };
    }
}

int clampedCount(int64_t count)
{
    return int(std::clamp<int64_t>(count, 0, INT_MAX));
}

// Keys in the order first met, with how often each was met.
template <typename Key> class Tally {
public:
    void add(const Key &key)
    {
        for (auto &[known, count] : m_counts) {
            if (known == key) {
                ++count;
                return;
            }
        }
        m_counts.emplace_back(key, 1);
    }
    // The key met most often, the first met on a tie; none when nothing was added that
    // `eligible` accepts.
    template <typename Eligible> std::optional<Key> mostFrequent(Eligible eligible) const
    {
        const std::pair<Key, int> *best = nullptr;
        for (const auto &entry : m_counts) {
            if (eligible(entry.first) && (!best || entry.second > best->second))
                best = &entry;
        }
        return best ? std::optional<Key>(best->first) : std::nullopt;
    }

private:
    std::vector<std::pair<Key, int>> m_counts;
};

// The date template and locale searchDateFormat gives, by file column.
using FoundDateFormats = std::map<qsizetype, std::pair<QString, QString>>;

// The data rows as the shared build loop reads them. A date column without a date
// template takes one from the file at its first text cell (searchDateFormat): the ranges
// read with the template found beforehand, and the columns are given theirs afterwards, for
// the ranges that met such a cell before the build stopped.
class ExcelBuildSource final : public BuildSource {
public:
    ExcelBuildSource(ExcelProcessorService &loader, std::shared_ptr<const FoundDateFormats> found) :
        m_loader(loader), m_rows(loader.dataRows()), m_found(std::move(found))
    {
    }

    std::unique_ptr<BuildSource> forRange() const override
    {
        return std::make_unique<ExcelBuildSource>(m_loader, m_found);
    }
    void adopt(BuildSource &range) override
    {
        for (const auto &[column, found] : static_cast<ExcelBuildSource &>(range).m_searched)
            std::tie(column->format, column->locale) = found;
    }
    qsizetype rowCount() const override { return m_rows.rowCount(); }
    qsizetype positionCount(qsizetype) const override { return m_rows.columnCount(); }
    ConvertedCell cellData(qsizetype row, qsizetype fileIndex, const TableColumn &column) override
    {
        if (fileIndex < 0 || fileIndex >= m_rows.columnCount())
            return ConvertedCell::failed(missingCellError(row, fileIndex));
        if (column.type == ColumnType::text) {
            // A text in the general format shows as itself: the value made for the text's
            // first cell serves its every cell, and no copy of the workbook's text is taken.
            const XlsxStoredCell *stored = m_rows.entry(row, fileIndex);
            if (stored && stored->kind() == XlsxCellKind::Text && showsItself(*stored))
                return ConvertedCell { pooledText(fileIndex, *stored), QString() };
        }
        const XlsxCell cell = m_rows.cell(row, fileIndex);
        if (column.type == ColumnType::date && column.format.isEmpty() && cell.hasValue()
            && excelCellValue(cell).isText()) {
            const std::pair<QString, QString> &found = m_found->at(fileIndex);
            m_searched.emplace(const_cast<TableColumn *>(&column), found);
            return excelCellDate(cell, found.first);
        }
        ConvertedCell converted = m_loader.cellData(fileIndex, cell, column);
        if (converted.value.isText())
            converted.value = shared(fileIndex, std::move(converted.value));
        return converted;
    }
    RawCell rawCell(qsizetype row, qsizetype position) const override
    {
        return RawCell::fromCell(toSpreadsheetCell(m_rows.cell(row, position)));
    }

private:
    bool showsItself(const XlsxStoredCell &stored) const
    {
        const XlsxStyle *style = m_rows.sheet()->style(stored);
        return !style || style->numberFormatCode.isEmpty()
            || style->numberFormatCode == u"General"_s;
    }

    // The value of the text at a pool index, in the compact form the CSV loader gives its
    // texts: a copy the workers read without touching the workbook's reference counts. The
    // texts a column repeats most come round often, so a small table by pool index finds
    // them before any text is hashed; a short Latin-1 text is held in the value itself.
    Value pooledText(qsizetype fileIndex, const XlsxStoredCell &stored)
    {
        if (size_t(fileIndex) >= m_pooled.size())
            m_pooled.resize(size_t(fileIndex) + 1);
        PooledTexts &pooled = m_pooled[size_t(fileIndex)];
        if (pooled.slots.empty())
            pooled.slots.resize(pooledSlots);
        PooledText &slot = pooled.slots[size_t(stored.payload) % pooledSlots];
        if (slot.index == stored.payload)
            return slot.value;
        const QString &text = m_rows.sheet()->text(stored);
        const auto compact = [&text] { return Value::compactText(QStringView(text)); };
        slot.value = text.size() <= Value::inlineCapacity
            ? compact()
            : pooled.longer.get(QByteArrayView(reinterpret_cast<const char *>(text.constData()),
                                    text.size() * qsizetype(sizeof(QChar))),
                compact);
        slot.index = stored.payload;
        return slot.value;
    }

    // The value already made for an equal text of this file column, so that cells of a
    // repeated text share one text box as they share the workbook's text. The keys are the
    // texts' UTF-16 bytes, kept alive by the remembered values.
    Value shared(qsizetype fileIndex, Value text)
    {
        if (size_t(fileIndex) >= m_interners.size())
            m_interners.resize(size_t(fileIndex) + 1);
        const QString &units = text.text();
        const QByteArrayView bytes(
            reinterpret_cast<const char *>(units.constData()), units.size() * 2);
        return m_interners[size_t(fileIndex)].get(bytes, [&] { return std::move(text); });
    }

    ExcelProcessorService &m_loader;
    const SheetGrid &m_rows;
    std::shared_ptr<const FoundDateFormats> m_found;
    // The date columns this range met a text cell of, and what they take.
    std::map<TableColumn *, std::pair<QString, QString>> m_searched;
    std::vector<TextInterner<Value>> m_interners; // by file column
    struct PooledText {
        int64_t index = -1;
        Value value;
    };
    static constexpr size_t pooledSlots = 1024;
    struct PooledTexts {
        std::vector<PooledText> slots; // by pool index, pooledSlots of them
        // The compact values of the longer texts, keyed by the workbook's UTF-16 texts,
        // which outlive the build.
        TextInterner<Value> longer;
    };
    std::vector<PooledTexts> m_pooled; // by file column
};

} // namespace

ExcelProcessorService::ExcelProcessorService(std::unique_ptr<ByteStream> byteStream) :
    m_byteStream(std::move(byteStream))
{
}

QCoro::Task<void> ExcelProcessorService::load()
{
    // The frame owns the stream and checks `alive` after every wait: the page, and this
    // loader with it, may be gone by the time the worker finishes.
    const std::weak_ptr<const bool> alive = m_alive;
    std::unique_ptr<ByteStream> stream = std::move(m_byteStream);
    if (!stream)
        throw ProcessorError(u"the file was read already"_s);
    QByteArray bytes = co_await readAllBytes(*stream);
    if (alive.expired()) {
        releaseOffThread(std::move(bytes));
        co_return;
    }
    auto decode = [bytes = std::move(bytes), progress = m_progress]() mutable {
        return decodeWorkbook(std::move(bytes), *progress);
    };
    DecodedWorkbook decoded = co_await onWorker(std::move(decode));
    // A whole workbook that nobody waits for any more is let go of off the window's thread.
    if (alive.expired()) {
        releaseOffThread(std::move(decoded.workbook));
        co_return;
    }
    if (!decoded.workbook)
        throw ProcessorError(decoded.error);
    m_excel = decoded.workbook;
    m_sheetNames = m_excel->sheetNames();
    m_dataRows = SheetGrid();
    m_headerNames.clear();
}

void ExcelProcessorService::preprocess(const LoadTableConfig &config)
{
    if (!m_excel)
        throw ProcessorError(u"the workbook is not loaded"_s);
    const XlsxSheet *sheet = config.sheetName ? m_excel->sheet(*config.sheetName) : nullptr;
    if (!sheet)
        throw ProcessorError(config.sheetName
                ? u"the workbook has no sheet named "_s + errorExcerpt(*config.sheetName)
                : u"no sheet chosen"_s);
    m_headerNames.clear();
    m_dateFormats.clear();
    m_dataRows = SheetGrid(*sheet, clampedCount(config.skipRows), clampedCount(config.skipColumns));
    if (m_dataRows.rowCount() == 0)
        throw ProcessorError(sheet->rowCount() == 0 ? u"the sheet is empty"_s
                                                    : u"no rows left after the skipped rows"_s);
    const qsizetype columns = m_dataRows.columnCount();
    if (!config.includeHeader) {
        m_headerNames.fill(u"unknown"_s, columns);
        return;
    }
    for (qsizetype i = 0; i < columns; ++i)
        m_headerNames.append(excelCellText(m_dataRows.cell(0, i)));
    m_dataRows.dropFirstRow();

    // Columns without a name and without anything in their preview are padding, not data.
    std::vector<bool> removed(size_t(columns), false);
    bool anyRemoved = false;
    for (qsizetype i = 0; i < columns; ++i) {
        if (!m_headerNames[i].isEmpty())
            continue;
        const QStringList preview = columnData(i);
        removed[size_t(i)] = std::all_of(
            preview.begin(), preview.end(), [](const QString &text) { return text.isEmpty(); });
        anyRemoved = anyRemoved || removed[size_t(i)];
    }
    if (!anyRemoved)
        return;
    QStringList kept;
    for (qsizetype i = 0; i < columns; ++i) {
        if (!removed[size_t(i)])
            kept.append(m_headerNames[i]);
    }
    m_headerNames = std::move(kept);
    m_dataRows.removeColumns(removed);
}

QStringList ExcelProcessorService::columnData(qsizetype index)
{
    QStringList texts;
    const qsizetype rows = std::min(m_dataRows.rowCount(), previewRowCount);
    for (qsizetype r = 0; r < rows; ++r)
        texts.append(excelPreviewText(m_dataRows.cell(r, index)));
    return texts;
}

ColumnList ExcelProcessorService::tableColumns()
{
    ColumnList columns;
    if (m_dataRows.rowCount() == 0)
        return columns;
    const qsizetype rows = std::min(m_dataRows.rowCount(), previewRowCount);
    for (qsizetype i = 0; i < m_headerNames.size(); ++i) {
        Tally<ColumnType> types;
        Tally<QString> codes;
        for (qsizetype r = 0; r < rows; ++r) {
            const ExcelCellMeta meta = excelCellMeta(m_dataRows.cell(r, i));
            if (!meta.type)
                continue;
            types.add(*meta.type);
            codes.add(meta.code);
        }
        const ColumnType type
            = types.mostFrequent([](ColumnType) { return true; }).value_or(ColumnType::number);
        const QString code = codes.mostFrequent([](const QString &text) { return !text.isEmpty(); })
                                 .value_or(QString());
        auto column = std::make_shared<TableColumn>(m_headerNames[i], type);
        if (!code.isEmpty() && type == ColumnType::date) {
            const DateCodeFormat dateFormat = dateCodeFormat(code);
            column->format = dateFormat.dateTemplate;
            column->locale = dateFormat.locale;
        } else {
            column->format = code;
        }
        columns.push_back(std::move(column));
    }
    return columns;
}

ConvertedCell ExcelProcessorService::cellData(
    qsizetype index, const XlsxCell &cell, const TableColumn &column) const
{
    if (!cell.hasValue())
        return ConvertedCell { u""_s, QString() };
    switch (column.type) {
    case ColumnType::text:
        break;
    case ColumnType::number:
        return excelCellNumber(cell);
    case ColumnType::date:
        if (excelCellValue(cell).isText() && column.format.isEmpty())
            return excelCellDate(cell, searchDateFormat(index).first);
        return excelCellDate(cell, column.format);
    }
    return ConvertedCell { excelCellText(cell), QString() };
}

std::pair<QString, QString> ExcelProcessorService::searchDateFormat(qsizetype index) const
{
    // Every text cell of a date column without format asks again; the answer only changes
    // with preprocess, so it is kept per column until then.
    if (const auto known = m_dateFormats.find(index); known != m_dateFormats.end())
        return known->second;
    std::pair<QString, QString> found;
    const qsizetype rows = std::min(m_dataRows.rowCount(), previewRowCount);
    for (qsizetype r = 0; r < rows; ++r) {
        const XlsxCell cell = m_dataRows.cell(r, index);
        if (!cell.hasValue())
            continue;
        const QString code = cell.numberFormatCode();
        if (code.isEmpty() || code == u"General")
            continue;
        const DateCodeFormat dateFormat = dateCodeFormat(code);
        found = { dateFormat.dateTemplate, dateFormat.locale };
        break;
    }
    m_dateFormats.emplace(index, found);
    return found;
}

std::vector<TableRow> ExcelProcessorService::build(
    const PipelineDetail &detail, RuntimeConfig &config)
{
    // searchDateFormat keeps what it found without a lock, so it is asked here, before the
    // ranges start, for every column that may need it.
    auto found = std::make_shared<FoundDateFormats>();
    for (const ColumnPtr &column : detail.input.columns) {
        const MapColumnConfig *entry = config.mapColumnConfig.find(column->id);
        if (column->type == ColumnType::date && column->format.isEmpty() && entry && entry->enable
            && entry->fileIndex >= 0 && entry->fileIndex < m_dataRows.columnCount())
            found->emplace(
                qsizetype(entry->fileIndex), searchDateFormat(qsizetype(entry->fileIndex)));
    }
    ExcelBuildSource source(*this, std::move(found));
    return buildMappedRows(detail, config, m_headerNames, source);
}

void ExcelProcessorService::checkShowable() const
{
    const qsizetype columns = m_dataRows.columnCount();
    if (columns > 0 && m_dataRows.rowCount() > maxShownCells / columns)
        throw ProcessorError(u"the sheet is too large to show"_s);
}

QString ExcelProcessorService::shownText(qsizetype row, qsizetype column) const
{
    if (row < 0 || row >= m_dataRows.rowCount() || column < 0
        || column >= std::min(m_dataRows.columnCount(), m_headerNames.size()))
        return {};
    return excelCellText(m_dataRows.cell(row, column));
}

std::vector<TableRow> ExcelProcessorService::simpleBuild()
{
    checkShowable();
    const qsizetype columns = m_dataRows.columnCount();
    std::vector<TableRow> rows;
    rows.reserve(size_t(m_dataRows.rowCount()));
    for (qsizetype r = 0; r < m_dataRows.rowCount(); ++r) {
        ValueList values(static_cast<size_t>(columns));
        for (qsizetype i = 0; i < columns; ++i)
            values[size_t(i)] = excelCellText(m_dataRows.cell(r, i));
        rows.emplace_back(std::move(values));
    }
    return rows;
}

ValueList ExcelProcessorService::dataRow(qsizetype index) const
{
    ValueList values;
    values.reserve(size_t(m_dataRows.columnCount()));
    for (qsizetype i = 0; i < m_dataRows.columnCount(); ++i)
        values.push_back(excelCellValue(m_dataRows.cell(index, i)));
    return values;
}

} // namespace plenwick
