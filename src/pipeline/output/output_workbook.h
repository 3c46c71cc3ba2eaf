#pragma once

#include "pipeline/model/spreadsheet_cell.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plenwick {

// The limits of one sheet that every spreadsheet program shares.
inline constexpr int64_t maxSheetRows = 1'048'576;
inline constexpr int64_t maxSheetColumns = 16'384;
inline constexpr qsizetype maxCellTextLength = 32'767;

// One cell of an output sheet as the encoder reads it: dates, date-times and times are
// spreadsheet serial numbers, texts are UTF-8 kept by the sheet.
struct OutputCell {
    enum class Kind : uint8_t { Empty, Text, Number, Boolean, Date, DateTime, Time };
    Kind kind = Kind::Empty;
    double number = 0; // the number, 1 or 0 for a boolean, or the serial date
    const char *text = nullptr; // a text cell's text, NUL-terminated
};

// One sheet of an output workbook: rows of typed cells in order, and the number format of
// each column that has one. A format applies to every cell of its column, the rows of
// earlier exports into the sheet included; a later export may set another.
class OutputSheet {
public:
    explicit OutputSheet(QString name) : m_name(std::move(name)) {}
    OutputSheet(const OutputSheet &) = delete;
    OutputSheet &operator=(const OutputSheet &) = delete;

    const QString &name() const { return m_name; }

    // Makes room for that many more rows of that many cells, so that a large export grows
    // the sheet once.
    void reserve(int64_t rows, int64_t cellsPerRow);
    // Throws OutputError beyond maxSheetRows.
    void beginRow();
    // Adds a cell to the row begun last: none is an empty cell, a text is cut to
    // maxCellTextLength, a number that is not finite becomes its text, and an integer or a
    // date that a spreadsheet cannot hold exactly becomes its text.
    void addCell(const SpreadsheetCell &cell);
    void addCell(const std::optional<SpreadsheetCell> &cell);

    // Adds the rows of `piece`, a sheet of the same name filled apart (on another thread),
    // after this sheet's rows, as if they had been added here; the piece keeps none of its
    // texts. Throws OutputError beyond maxSheetRows.
    void append(OutputSheet &&piece);

    void setColumnFormat(int64_t column, QString formatCode);
    const std::vector<std::optional<QString>> &columnFormats() const { return m_columnFormats; }

    int64_t rowCount() const { return int64_t(m_rowStarts.size()); }
    int64_t columnCount() const { return m_columnCount; }
    // The indexes of the cells of row r, from first to one past the last (rows may be
    // shorter than columnCount()).
    std::pair<size_t, size_t> rowCells(int64_t r) const;
    OutputCell cell(size_t index) const
    {
        const OutputCell::Kind kind = m_kinds[index];
        const Payload &payload = m_payloads[index];
        return kind == OutputCell::Kind::Text ? OutputCell { kind, 0, payload.text }
                                              : OutputCell { kind, payload.number, nullptr };
    }
    // About how many bytes of XML the sheet becomes, to choose the zip format.
    int64_t estimatedXmlBytes() const
    {
        return int64_t(m_kinds.size()) * 64 + m_textUnits * 3 + rowCount() * 32;
    }

private:
    // Nine bytes a cell, as a run may hold millions of them: the kinds apart from what
    // they hold.
    union Payload {
        double number;
        const char *text;
    };

    // Throws OutputError when the row begun last is full.
    void checkColumn();
    void addPayload(OutputCell::Kind kind, Payload payload);
    void addText(QStringView text);
    void addNumber(OutputCell::Kind kind, double number) { addPayload(kind, { .number = number }); }
    const char *storeText(QStringView text);

    QString m_name;
    std::vector<OutputCell::Kind> m_kinds;
    std::vector<Payload> m_payloads;
    std::vector<size_t> m_rowStarts;
    // The texts' UTF-8 in blocks that never move.
    std::vector<std::unique_ptr<char[]>> m_textBlocks;
    char *m_textFree = nullptr;
    size_t m_textRoom = 0;
    std::string m_utf8; // room for converting one text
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
std::optional<double> spreadsheetSerial(int64_t year, int month, int day, int64_t microsecondOfDay);

} // namespace plenwick
