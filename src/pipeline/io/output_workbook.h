#pragma once

#include "pipeline/model/spreadsheet_cell.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace plenwick {

// The limits of one sheet that every spreadsheet program shares.
inline constexpr int64_t maxSheetRows = 1'048'576;
inline constexpr int64_t maxSheetColumns = 16'384;
inline constexpr qsizetype maxCellTextLength = 32'767;

// One cell of an output sheet, kept small because a run may hold millions of them: dates,
// date-times and times are spreadsheet serial numbers, texts sit in the sheet's text list.
struct OutputCell {
    enum class Kind : uint8_t { Empty, Text, Number, Boolean, Date, DateTime, Time };
    Kind kind = Kind::Empty;
    uint32_t textIndex = 0;
    double number = 0; // the number, 1 or 0 for a boolean, or the serial date
};

// One sheet of an output workbook: rows of typed cells in order, and the number format of
// each column that has one. A format applies to every cell of its column, the rows of
// earlier exports into the sheet included; a later export may set another.
class OutputSheet {
public:
    explicit OutputSheet(QString name) : m_name(std::move(name)) {}

    const QString &name() const { return m_name; }

    // Makes room for that many more rows of that many cells, so that a large export grows
    // the sheet once.
    void reserve(int64_t rows, int64_t cellsPerRow);
    // Throws OutputError beyond maxSheetRows.
    void beginRow();
    // Adds a cell to the row begun last: none is an empty cell, a text is cut to
    // maxCellTextLength, a number that is not finite becomes its text, and an integer or a
    // date that a spreadsheet cannot hold exactly becomes its text.
    void addCell(const std::optional<SpreadsheetCell> &cell);
    void addCell(const SpreadsheetCell &cell) { addCell(std::optional<SpreadsheetCell>(cell)); }

    void setColumnFormat(int64_t column, QString formatCode);
    const std::vector<std::optional<QString>> &columnFormats() const { return m_columnFormats; }

    int64_t rowCount() const { return int64_t(m_rowStarts.size()); }
    int64_t columnCount() const { return m_columnCount; }
    // The cells of row r (rows may be shorter than columnCount()).
    std::pair<const OutputCell *, const OutputCell *> row(int64_t r) const;
    const QString &text(const OutputCell &cell) const { return m_texts[cell.textIndex]; }
    // About how many bytes of XML the sheet becomes, to choose the zip format.
    int64_t estimatedXmlBytes() const
    {
        return int64_t(m_cells.size()) * 64 + m_textUnits * 3 + rowCount() * 32;
    }

private:
    void addText(QString text);

    QString m_name;
    std::vector<OutputCell> m_cells;
    std::vector<size_t> m_rowStarts;
    std::vector<QString> m_texts;
    std::vector<std::optional<QString>> m_columnFormats;
    int64_t m_columnCount = 0;
    int64_t m_textUnits = 0;
};

// A workbook being filled by the exports of a run: sheets in the order they were created.
// Sheet names are looked up without regard to letter case, as spreadsheet programs do.
class OutputWorkbook {
public:
    // The sheet of that (already valid) name; created at the end when there is none.
    OutputSheet &sheet(const QString &name, bool *created = nullptr);
    const std::vector<std::unique_ptr<OutputSheet>> &sheets() const { return m_sheets; }

private:
    std::vector<std::unique_ptr<OutputSheet>> m_sheets;
    QHash<QString, size_t> m_byFoldedName;
};

using OutputWorkbookPtr = std::shared_ptr<OutputWorkbook>;

// The spreadsheet serial number of a wall-clock date and time as spreadsheet programs
// count it (1900-01-01 is day 1, with their phantom 1900-02-29); none outside the years
// 1900 to 9999, which they cannot show as dates.
std::optional<double> spreadsheetSerial(int64_t year, int month, int day,
                                        int64_t microsecondOfDay);

} // namespace plenwick
