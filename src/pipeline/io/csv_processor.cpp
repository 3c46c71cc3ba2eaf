#include "pipeline/io/csv_processor.h"

#include "format/date_template.h"
#include "formula/cast.h"
#include "pipeline/io/processor_error.h"
#include "pipeline/io/utf8_input.h"

#include <algorithm>

namespace plenwick {

using namespace Qt::StringLiterals;

namespace {

std::optional<DateTime> toDateTime(const QString &text, const QString &format)
{
    return tryParseDT(format.isEmpty() ? defaultDateTemplate() : format, text);
}

// The data rows as the shared build loop reads them.
class CsvBuildSource final : public BuildSource {
public:
    explicit CsvBuildSource(const CsvTableView &rows)
        : m_rows(rows)
    {
    }

    qsizetype rowCount() const override { return m_rows.rowCount(); }
    qsizetype positionCount(qsizetype row) const override { return m_rows.cellCount(row); }
    ConvertedCell cellData(qsizetype row, qsizetype fileIndex, TableColumn &column) override
    {
        if (fileIndex < 0 || fileIndex >= m_rows.cellCount(row))
            return ConvertedCell::failed(missingCellError(row, fileIndex));
        if (m_rows.isNone(row, fileIndex))
            return ConvertedCell{u""_s, QString()};
        return csvCellData(Value(m_rows.text(row, fileIndex)), column);
    }
    RawCell rawCell(qsizetype row, qsizetype position) const override
    {
        return RawCell::fromValue(m_rows.isNone(row, position) ? Value()
                                                               : Value(m_rows.text(row, position)));
    }

private:
    const CsvTableView &m_rows;
};

} // namespace

ConvertedCell csvCellData(const Value &cell, const TableColumn &column)
{
    if (cell.isNone())
        return ConvertedCell{u""_s, QString()};
    const QString &text = cell.text();
    switch (column.type) {
    case ColumnType::date:
        if (auto moment = toDateTime(text, column.format))
            return ConvertedCell{*moment, QString()};
        return ConvertedCell::failed(cellErrorText(u"#ERROR: Invalid date ", cell));
    case ColumnType::number:
        if (const auto number = Cast(cell).toDouble(); number.ok && number.value)
            return ConvertedCell{*number.value, QString()};
        return ConvertedCell::failed(cellErrorText(u"#ERROR: Invald number ", cell));
    case ColumnType::text:
        break;
    }
    return ConvertedCell{Cast(cell).toStr().value.value_or(u""_s), QString()};
}

CsvProcessorService::CsvProcessorService(std::unique_ptr<ByteStream> byteStream)
    : m_byteStream(std::move(byteStream))
{
}

QCoro::Task<void> CsvProcessorService::load()
{
    QByteArray bytes = co_await readAllBytes(*m_byteStream);
    checkUtf8(bytes);
    const qsizetype start = byteOrderMarkLength(bytes);
    m_dataRows = CsvTableView();
    m_headerNames.clear();
    m_rawRows = readCsv(std::move(bytes), start);
}

void CsvProcessorService::preprocess(const LoadTableConfig &config)
{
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
    ColumnList columns;
    const bool hasData = m_dataRows.rowCount() > 0;
    for (qsizetype i = 0; i < m_headerNames.size(); ++i) {
        bool numbers = hasData;
        if (hasData) {
            const QStringList sample = columnData(i);
            numbers = std::all_of(sample.begin(), sample.end(), [](const QString &text) {
                return Cast(text).toDouble().ok;
            });
        }
        columns.push_back(std::make_shared<TableColumn>(
            m_headerNames[i], numbers ? ColumnType::number : ColumnType::text));
    }
    return columns;
}

std::vector<TableRow> CsvProcessorService::build(const PipelineDetail &detail,
                                                 RuntimeConfig &config)
{
    CsvBuildSource source(m_dataRows);
    return buildMappedRows(detail, config, m_headerNames, source);
}

std::vector<TableRow> CsvProcessorService::simpleBuild()
{
    std::vector<TableRow> rows;
    rows.reserve(size_t(m_dataRows.rowCount()));
    for (qsizetype r = 0; r < m_dataRows.rowCount(); ++r) {
        const qsizetype cells = m_dataRows.cellCount(r);
        ValueList values(static_cast<size_t>(cells));
        const qsizetype named = std::min(cells, m_headerNames.size());
        for (qsizetype i = 0; i < named; ++i)
            values[size_t(i)] = m_dataRows.isNone(r, i) ? u""_s : m_dataRows.text(r, i);
        rows.emplace_back(std::move(values));
    }
    return rows;
}

ValueList CsvProcessorService::dataRow(qsizetype index) const
{
    ValueList values;
    const qsizetype cells = m_dataRows.cellCount(index);
    values.reserve(size_t(cells));
    for (qsizetype i = 0; i < cells; ++i)
        values.push_back(m_dataRows.isNone(index, i) ? Value() : Value(m_dataRows.text(index, i)));
    return values;
}

} // namespace plenwick
