#pragma once

#include "pipeline/io/byte_stream.h"
#include "pipeline/io/csv_codec.h"
#include "pipeline/io/processor_build.h"
#include "pipeline/io/processor_service.h"

#include <memory>

namespace plenwick {

// Loads a comma-separated UTF-8 file. Cells are texts, or none for an unquoted empty field;
// nothing is converted until `build`.
class CsvProcessorService final : public ProcessorService {
public:
    explicit CsvProcessorService(std::unique_ptr<ByteStream> byteStream);
    CsvProcessorService(const CsvProcessorService &) = delete;
    CsvProcessorService &operator=(const CsvProcessorService &) = delete;

    // Fails on malformed UTF-8; never on malformed CSV. A byte-order mark is dropped.
    QCoro::Task<void> load() override;
    // Fails with "too many columns" beyond maxColumns header names, and when no row is
    // left to take the names from.
    void preprocess(const LoadTableConfig &config) override;
    // `number` when every preview cell of the column is a decimal number, else `text`.
    ColumnList tableColumns() override;
    // "" for a none cell or a row too short for the column.
    QStringList columnData(qsizetype index) override;
    std::vector<TableRow> build(const PipelineDetail &detail, RuntimeConfig &config) override;
    std::vector<TableRow> simpleBuild() override;
    QString shownText(qsizetype row, qsizetype column) const override;
    qsizetype dataRowCount() const override { return m_dataRows.rowCount(); }
    ValueList dataRow(qsizetype index) const override;
    bool canReloadAfterRelease() const override;
    QCoro::Task<void> reloadAfterRelease() override;

    // Every row as `load` read it, and what `preprocess` left of them (a view, no copy).
    const CsvTable &rawRows() const { return m_rawRows; }
    const CsvTableView &dataRows() const { return m_dataRows; }

    static constexpr qsizetype maxColumns = 100;

private:
    // Fails once a build gave the file back (releaseFileOnBuild).
    void throwIfReleased() const;

    // Shared with the worker that reads a file, which may outlive the loader.
    std::shared_ptr<ByteStream> m_byteStream;
    CsvTable m_rawRows;
    CsvTableView m_dataRows;
    bool m_released = false;
    // Lets a pending `load` see that the loader is gone when the worker finishes.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

// Converts one CSV cell for a column: none gives "" whatever the type; a date column reads
// the text with the column's date template, a number column as a decimal number, a text
// column takes the text. Fails with "#ERROR: Invalid date " or "#ERROR: Invald number "
// followed by the text and "(String)".
ConvertedCell csvCellData(const Value &cell, const TableColumn &column);

} // namespace plenwick
