#pragma once

#include "pipeline/io/csv_record_split.h"
#include "platform/uninitialized_allocator.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace plenwick {

// How readCsv finds where its pieces start: first by guessing (csvRowStartGuess) and
// checking the guesses as it reads, and when a guess was wrong by splitting the text
// exactly (splitCsvRecords) before reading.
enum class CsvPieceStarts { guessed, split };

// CSV as the loaders read it (the writers of output files add their side here).
//
// Reading, one pass over UTF-8 bytes:
//   field     = quoted | unquoted
//   unquoted  = any bytes up to "," or the line end; '"' in it is an ordinary character;
//               an empty unquoted field is none
//   quoted    = '"' { any byte but '"' | '""' } '"'; commas and line ends inside belong to
//               the field and '""' stands for one quote
//   line end  = the first CR LF, CR or LF met outside a quoted field (CR LF wins over CR);
//               after that, only that sequence ends a row; the others are field text
// Lenient on malformed quoting: a closing quote followed by anything but ",", the line end
// or the end of the text closes the quoted part and the rest up to the next "," or line end
// is appended as it stands; a quote never closed runs to the end of the text. A final line
// end adds no row; rows keep however many fields they have.
//
// Cells are kept as slices of the bytes; only a cell whose text is not one slice (doubled
// quotes are unescaped when read, lenient reads and outsized cells are copied) costs more.
class CsvTable {
public:
    qsizetype rowCount() const { return qsizetype(m_rows.size()) - 1; }
    qsizetype cellCount(qsizetype row) const
    {
        return m_rows[size_t(row) + 1].firstCell - m_rows[size_t(row)].firstCell;
    }

    // An unquoted empty field.
    bool isNone(qsizetype row, qsizetype column) const
    {
        return cellAt(row, column).kind() == Kind::None;
    }
    // The cell's text; the empty text for none. Requires column < cellCount(row).
    QString text(qsizetype row, qsizetype column) const;
    // The cell's UTF-8 bytes when its text is one slice of the file as it stands (not none,
    // no doubled quotes, not copied): what a build converts without making the text first.
    // Valid while the table lives. Requires column < cellCount(row).
    std::optional<QByteArrayView> slice(qsizetype row, qsizetype column) const
    {
        const Cell &cell = cellAt(row, column);
        if (cell.kind() != Kind::Slice)
            return std::nullopt;
        return QByteArrayView(
            m_bytes.constData() + m_rows[size_t(row)].byteBase + cell.start, cell.length());
    }

    // Gives back to the system the memory of these rows' bytes and cells (not the row list,
    // so cell counts stay), for a caller that reads them no more: their cells read as garbage
    // afterwards. Ranges of rows given back from several threads at once must not overlap.
    // Nothing when the bytes are shared with another holder.
    void releaseRows(qsizetype begin, qsizetype end);

private:
    template <class Output> friend class CsvReader;
    friend class CsvTableOutput;
    friend class CsvPieceOutput;
    friend bool readInPieces(CsvTable &table, qsizetype start, std::span<const qsizetype> cuts);
    friend void readInOnePiece(CsvTable &table, qsizetype start);
    friend CsvTable readCsv(QByteArray utf8, qsizetype start);
    friend bool readFromGuessedRowStarts(
        CsvTable &table, qsizetype start, std::span<const qsizetype> cuts);
    friend std::optional<CsvTable> readCsvInPieces(
        QByteArray utf8, qsizetype start, std::span<const qsizetype> cuts, CsvPieceStarts starts);
    friend CsvTable readCsvPart(const char *data, qsizetype begin, qsizetype end,
        CsvLineEnd lineEnd, bool last, bool &endedOnLineEnd);
    friend bool joinCsvParts(CsvTable &table, std::vector<CsvTable> &parts);
    friend CsvTable csvTableOf(QByteArray utf8, qsizetype start, std::vector<CsvTable> &parts);

    enum class Kind : uint32_t { Slice, DoubledQuotes, Copied, None };
    // A cell in eight bytes: its start relative to its row, its length and its kind in the
    // top two bits. A copied cell's start is its index in m_copied. No default values, so
    // that the lists can be sized without being written.
    struct Cell {
        uint32_t start;
        uint32_t lengthAndKind;
        Kind kind() const { return Kind(lengthAndKind >> 30); }
        qsizetype length() const { return qsizetype(lengthAndKind & 0x3fffffffu); }
    };
    struct Row {
        qsizetype byteBase; // where the row's first field starts in m_bytes
        qsizetype firstCell; // index of its first cell in m_cells
    };

    const Cell &cellAt(qsizetype row, qsizetype column) const
    {
        return m_cells[size_t(m_rows[size_t(row)].firstCell + column)];
    }

    QByteArray m_bytes;
    std::vector<Cell, UninitializedAllocator<Cell>> m_cells;
    // One more than the rows: the last marks the end.
    std::vector<Row, UninitializedAllocator<Row>> m_rows { Row { 0, 0 } };
    std::vector<QString> m_copied;
};

// Rows and columns of a CsvTable from a first row and a first column on, without copying:
// what preprocessing leaves of a file.
class CsvTableView {
public:
    CsvTableView() = default;
    CsvTableView(const CsvTable &table, qsizetype firstRow, qsizetype firstColumn) :
        m_table(&table), m_firstRow(firstRow), m_firstColumn(firstColumn)
    {
    }

    qsizetype rowCount() const { return m_table ? m_table->rowCount() - m_firstRow : 0; }
    qsizetype cellCount(qsizetype row) const
    {
        return std::max<qsizetype>(0, m_table->cellCount(m_firstRow + row) - m_firstColumn);
    }
    bool isNone(qsizetype row, qsizetype column) const
    {
        return m_table->isNone(m_firstRow + row, m_firstColumn + column);
    }
    QString text(qsizetype row, qsizetype column) const
    {
        return m_table->text(m_firstRow + row, m_firstColumn + column);
    }
    std::optional<QByteArrayView> slice(qsizetype row, qsizetype column) const
    {
        return m_table->slice(m_firstRow + row, m_firstColumn + column);
    }
    void dropFirstRow() { ++m_firstRow; }
    // The table's own index of a row of the view.
    qsizetype tableRow(qsizetype row) const { return m_firstRow + row; }

private:
    const CsvTable *m_table = nullptr;
    qsizetype m_firstRow = 0;
    qsizetype m_firstColumn = 0;
};

// Reads CSV from `start` on (past a byte-order mark, say). Never fails; the bytes must be
// valid UTF-8 for the texts to be right, which the loaders check first. A big text is read
// in pieces on worker threads (workerThreads()) that start where rows start, into one table
// that is the same whatever the thread count.
CsvTable readCsv(QByteArray utf8, qsizetype start = 0);

// For tests: readCsv's work in pieces started after the given cuts (ascending byte
// positions), each on a thread of its own. Null when the guessed starts were wrong or make
// one piece; with split starts (a text that makes one piece is read as one), null when a
// piece does not read into the rows and cells its split counted. readCsv falls back from
// each to the next, and to one piece.
std::optional<CsvTable> readCsvInPieces(QByteArray utf8, qsizetype start,
    std::span<const qsizetype> cuts, CsvPieceStarts starts = CsvPieceStarts::split);

// For a reader that reads a text in pieces as its bytes arrive (CsvBlockRead): the rows of
// data[begin, end), which starts where a row starts, as a table of their own that keeps no
// bytes; whether they ended just past a line end (else the next piece did not start where
// a row starts). `last`: the text ends at `end`.
CsvTable readCsvPart(const char *data, qsizetype begin, qsizetype end, CsvLineEnd lineEnd,
    bool last, bool &endedOnLineEnd);
// The table of the whole text from its parts in text order, each ended on a line end but the
// last, the first starting at `start`: what readCsv makes of it. Empties the parts.
CsvTable csvTableOf(QByteArray utf8, qsizetype start, std::vector<CsvTable> &parts);

} // namespace plenwick

// Writing: the text of CSV output files.

#include "pipeline/io/text_chunks.h"

#include <span>
#include <string>

namespace plenwick {

// CSV output text: fields separated by ",", rows by "\r\n". A field holding a comma, a
// double quote, a carriage return or a line feed is enclosed in double quotes with every
// double quote inside doubled; other fields are written bare. A row of no fields, or of
// one empty field, is an empty line.
class CsvWriter {
public:
    // Starts a new row: the line end that separates it from the row before, if any.
    void addRow(std::span<const QString> fields);
    void addRow(std::initializer_list<QString> fields)
    {
        addRow(std::span<const QString>(fields.begin(), fields.size()));
    }

    // A row written field by field: beginRow(), then for each field nextField() and the
    // field's bytes appended to the buffer it returns (appendCsvField for a text).
    void beginRow();
    std::string &nextField()
    {
        std::string &out = m_text.tail();
        if (!m_firstField)
            out.push_back(',');
        m_firstField = false;
        return out;
    }

    // The rows so far, UTF-8, with no line end after the last row.
    std::string text() const { return m_text.joined(); }
    std::vector<std::string> takeChunks() { return m_text.take(); }
    qsizetype rowCount() const { return m_rowCount; }

private:
    TextChunks m_text;
    qsizetype m_rowCount = 0;
    bool m_firstField = true;
};

// One field as CSV, quoted when it must be.
void appendCsvField(std::string &out, QStringView field);

} // namespace plenwick
