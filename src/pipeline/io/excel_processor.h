#pragma once

#include "pipeline/io/byte_stream.h"
#include "pipeline/io/processor_build.h"
#include "pipeline/io/processor_service.h"
#include "pipeline/io/sheet_grid.h"
#include "pipeline/io/xlsx/xlsx_workbook.h"

#include <map>
#include <memory>
#include <utility>

namespace plenwick {

// Loads an XLSX workbook. Cells keep their kinds and number-format codes: column types, date
// templates and locales are guessed from them, and cells show as text the way a spreadsheet
// shows them. The workbook is decoded on a worker thread; the loader may be dropped while
// that runs.
class ExcelProcessorService final : public ProcessorService {
public:
    explicit ExcelProcessorService(std::unique_ptr<ByteStream> byteStream);
    ExcelProcessorService(const ExcelProcessorService &) = delete;
    ExcelProcessorService &operator=(const ExcelProcessorService &) = delete;

    // Fails with the stream's or the reader's error (a workbook without a sheet included).
    QCoro::Task<void> load() override;
    // Takes config.sheetName (failing when the workbook has no sheet of that name), applies
    // the skips and the header choice and removes columns whose name is empty and whose
    // preview cells are all empty. Fails when no row is left.
    void preprocess(const LoadTableConfig &config) override;
    // Per column, the type most of its preview cells vote for (ties: the first met; none:
    // `number`), and the code met most often: a date column's as a date template and
    // locale, any other column's as its format. No columns when there are no data rows.
    ColumnList tableColumns() override;
    // Preview texts; "" for an empty cell.
    QStringList columnData(qsizetype index) override;
    std::vector<TableRow> build(const PipelineDetail &detail, RuntimeConfig &config) override;
    // Every cell as the spreadsheet shows it. Fails with "the sheet is too large to show"
    // past 20,000,000 cells, as checkShowable does.
    std::vector<TableRow> simpleBuild() override;
    void checkShowable() const override;
    QString shownText(qsizetype row, qsizetype column) const override;
    qsizetype dataRowCount() const override { return m_dataRows.rowCount(); }
    ValueList dataRow(qsizetype index) const override;

    // Converts the cell of file column `index` for `column`: "" for an empty cell; a text
    // column shows it, a number column reads a number, a date column a date-time. A text
    // cell of a date column without format is read with searchDateFormat's template (the
    // build then gives the column that template and its locale).
    ConvertedCell cellData(qsizetype index, const XlsxCell &cell, const TableColumn &column) const;
    // The date template and locale of the first preview cell of a column whose code is
    // neither empty nor "General"; both "" when there is none.
    std::pair<QString, QString> searchDateFormat(qsizetype index) const;

    // The workbook's sheet names in order; empty until `load` finished.
    const QStringList &sheetNames() const { return m_sheetNames; }
    const SheetGrid &dataRows() const { return m_dataRows; }

private:
    std::unique_ptr<ByteStream> m_byteStream;
    std::shared_ptr<const XlsxWorkbook> m_excel;
    QStringList m_sheetNames;
    SheetGrid m_dataRows;
    mutable std::map<qsizetype, std::pair<QString, QString>> m_dateFormats;
    // Lets a pending `load` see that the loader is gone when the worker finishes.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

} // namespace plenwick
