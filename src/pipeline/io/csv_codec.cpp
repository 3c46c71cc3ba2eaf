#include "pipeline/io/csv_codec.h"

#include "pipeline/io/byte_search.h"
#include "pipeline/io/csv_record_split.h"
#include "platform/allocator_tuning.h"
#include "platform/parallel_ranges.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>

namespace plenwick {

namespace {

using namespace Qt::StringLiterals;

QString unescapeQuotes(const char *data, qsizetype length)
{
    return QString::fromUtf8(data, length).replace(u"\"\""_s, u"\""_s);
}

// Goes over a list a stretch at a time, `step(begin, end)` on each, and gives each stretch's
// pages back to the system once it is done: a list copied so takes no memory beside its
// copy's whole.
template <class List, class Step> void inStretches(List &list, Step step)
{
    using Item = typename List::value_type;
    constexpr size_t atOnce = (size_t(2) << 20) / sizeof(Item);
    for (size_t begin = 0; begin < list.size(); begin += atOnce) {
        const size_t end = std::min(list.size(), begin + atOnce);
        step(begin, end);
        releasePages(list.data() + begin, (end - begin) * sizeof(Item));
    }
}

} // namespace

// Where the reader puts what it reads, when it reads the whole text: the table's lists.
class CsvTableOutput {
public:
    using Cell = CsvTable::Cell;
    using Row = CsvTable::Row;

    explicit CsvTableOutput(CsvTable &table) : m_table(table) {}

    void addCell(Cell cell) { m_table.m_cells.push_back(cell); }
    void addRow(Row row) { m_table.m_rows.push_back(row); }
    qsizetype cellCount() const { return qsizetype(m_table.m_cells.size()); }
    // The index a copied cell keeps.
    uint32_t addCopied(QString text)
    {
        m_table.m_copied.push_back(std::move(text));
        return uint32_t(m_table.m_copied.size() - 1);
    }

    // Sizes the cell and row lists once, from the separators of a sample at the start scaled
    // to the whole text with room to spare, so that they rarely grow by copying; room that
    // is reserved and never used is never touched either.
    void reserve(const char *data, qsizetype begin, qsizetype end)
    {
        constexpr qsizetype sampleSize = qsizetype(1) << 20;
        const qsizetype sampleEnd = std::min(end, begin + sampleSize);
        size_t commas = 0;
        size_t lines = 0;
        for (qsizetype p = begin; p < sampleEnd; ++p) {
            const char c = data[p];
            commas += c == ',';
            lines += c == '\n' || c == '\r';
        }
        const qsizetype remaining = end - begin;
        if (remaining == 0)
            return;
        // Every cell but the last ends at a separator, so the byte count bounds the guess.
        const double scale = 1.25 * double(remaining) / double(sampleEnd - begin);
        const auto estimate = [&](size_t count) {
            return std::min(size_t(double(count) * scale) + 16, size_t(remaining) + 2);
        };
        try {
            m_table.m_cells.reserve(estimate(commas + lines));
            m_table.m_rows.reserve(estimate(lines));
        } catch (const std::bad_alloc &) {
            // Growing as it goes still works.
        }
        adviseHugePages(m_table.m_cells.data(), m_table.m_cells.capacity() * sizeof(Cell));
        adviseHugePages(m_table.m_rows.data(), m_table.m_rows.capacity() * sizeof(Row));
    }

private:
    CsvTable &m_table;
};

// Where the reader puts one piece of a text read in pieces: its share of the table's
// lists, sized by the split, and copied texts of its own until the pieces are joined. It
// never writes past its share; the counts tell whether the piece read as the split said.
class CsvPieceOutput {
public:
    using Cell = CsvTable::Cell;
    using Row = CsvTable::Row;

    CsvPieceOutput(
        CsvTable &table, qsizetype firstCell, qsizetype cells, qsizetype firstRow, qsizetype rows) :
        m_cells(table.m_cells.data() + firstCell),
        m_firstCell(firstCell), m_cellLimit(cells), m_rows(table.m_rows.data() + firstRow),
        m_rowLimit(rows)
    {
    }

    void addCell(Cell cell)
    {
        if (m_cellCount < m_cellLimit)
            m_cells[m_cellCount] = cell;
        ++m_cellCount;
    }
    void addRow(Row row)
    {
        if (m_rowCount < m_rowLimit)
            m_rows[m_rowCount] = row;
        ++m_rowCount;
    }
    qsizetype cellCount() const { return m_firstCell + m_cellCount; }
    uint32_t addCopied(QString text)
    {
        m_copiedAt.push_back(m_firstCell + m_cellCount);
        m_copied.push_back(std::move(text));
        return uint32_t(m_copied.size() - 1);
    }
    void reserve(const char *, qsizetype, qsizetype) {}

    bool filled() const { return m_cellCount == m_cellLimit && m_rowCount == m_rowLimit; }
    // Moves the copied texts to the end of the table's, renumbering their cells.
    void handOverCopied(CsvTable &table)
    {
        const uint32_t offset = uint32_t(table.m_copied.size());
        for (const qsizetype at : m_copiedAt)
            table.m_cells[size_t(at)].start += offset;
        std::move(m_copied.begin(), m_copied.end(), std::back_inserter(table.m_copied));
        m_copied.clear();
    }

private:
    Cell *m_cells;
    qsizetype m_firstCell;
    qsizetype m_cellLimit;
    qsizetype m_cellCount = 0;
    Row *m_rows;
    qsizetype m_rowLimit;
    qsizetype m_rowCount = 0;
    std::vector<QString> m_copied;
    std::vector<qsizetype> m_copiedAt; // the copied cells' places in the table's list
};

// The reader's state over [begin, end) of a text, which starts where a row starts; readCsv
// runs it once over the whole text, or once per piece.
template <class Output> class CsvReader {
public:
    CsvReader(
        Output &output, const char *data, qsizetype begin, qsizetype end, CsvLineEnd lineEnd) :
        m_output(output),
        m_data(data), m_size(end), m_position(begin), m_lineEnd(lineEnd)
    {
    }

    // `lastPiece`: the text ends at `end` (else the next piece's first row marks where this
    // one's rows end).
    void run(bool lastPiece)
    {
        m_output.reserve(m_data, m_position, m_size);
        if (m_position >= m_size) {
            endTable(lastPiece);
            return;
        }
        beginRow();
        for (;;) {
            if (m_data[m_position] == '"')
                readQuoted();
            else
                readUnquoted();
            // The field ends at the end of the text, a comma or the line end.
            if (m_position == m_size)
                break;
            if (m_data[m_position] == ',') {
                ++m_position;
                if (m_position == m_size) { // "a," ends in one more, empty field
                    addNone();
                    break;
                }
                continue;
            }
            m_position += lineEndAt(m_position);
            if (m_position == m_size) { // a final line end adds no row
                m_endedOnLineEnd = true;
                break;
            }
            beginRow();
        }
        endTable(lastPiece);
    }

    // Whether the text read ends just past a line end outside quotes: where a row would
    // start, had the text gone on.
    bool endedOnLineEnd() const { return m_endedOnLineEnd; }

private:
    using Cell = CsvTable::Cell;
    using Kind = CsvTable::Kind;

    // The first comma, CR or LF at or after p, or the end of the text.
    qsizetype nextSeparator(qsizetype p) const
    {
        return firstOf<',', '\r', '\n'>(m_data, p, m_size);
    }

    // The length of the line end at p, 0 when there is none; the first CR or LF outside a
    // quoted field decides which sequence the line end is.
    int lineEndAt(qsizetype p)
    {
        const char c = m_data[p];
        if (c != '\r' && c != '\n')
            return 0;
        const bool crLf = c == '\r' && p + 1 < m_size && m_data[p + 1] == '\n';
        if (m_lineEnd == CsvLineEnd::Unknown)
            m_lineEnd = crLf ? CsvLineEnd::CrLf : c == '\r' ? CsvLineEnd::Cr : CsvLineEnd::Lf;
        switch (m_lineEnd) {
        case CsvLineEnd::CrLf:
            return crLf ? 2 : 0;
        case CsvLineEnd::Cr:
            return c == '\r' ? 1 : 0;
        case CsvLineEnd::Lf:
            return c == '\n' ? 1 : 0;
        case CsvLineEnd::Unknown:
            break;
        }
        return 0;
    }

    // Where an unquoted run from p ends: at a comma, the line end or the end of the text.
    qsizetype unquotedEnd(qsizetype p)
    {
        for (;;) {
            p = nextSeparator(p);
            if (p == m_size || m_data[p] == ',' || lineEndAt(p) != 0)
                return p;
            ++p; // a CR or LF that is not the line end is field text
        }
    }

    void readUnquoted()
    {
        const qsizetype begin = m_position;
        m_position = unquotedEnd(begin);
        if (m_position == begin)
            addNone();
        else
            addSlice(begin, m_position - begin, Kind::Slice);
    }

    void readQuoted()
    {
        const qsizetype contentBegin = m_position + 1;
        qsizetype p = contentBegin;
        bool doubled = false;
        for (;;) {
            const void *found
                = p < m_size ? std::memchr(m_data + p, '"', size_t(m_size - p)) : nullptr;
            if (!found) { // never closed: the field runs to the end of the text
                addSlice(contentBegin, m_size - contentBegin,
                    doubled ? Kind::DoubledQuotes : Kind::Slice);
                m_position = m_size;
                return;
            }
            const qsizetype quote = static_cast<const char *>(found) - m_data;
            if (quote + 1 < m_size && m_data[quote + 1] == '"') {
                doubled = true;
                p = quote + 2;
                continue;
            }
            const qsizetype after = quote + 1;
            if (after == m_size || m_data[after] == ',' || lineEndAt(after) != 0) {
                addSlice(contentBegin, quote - contentBegin,
                    doubled ? Kind::DoubledQuotes : Kind::Slice);
                m_position = after;
                return;
            }
            // Text after the closing quote: kept as it stands, up to the field's end.
            const qsizetype end = unquotedEnd(after);
            QString text = doubled ? unescapeQuotes(m_data + contentBegin, quote - contentBegin)
                                   : QString::fromUtf8(m_data + contentBegin, quote - contentBegin);
            text += QString::fromUtf8(m_data + after, end - after);
            addCopied(std::move(text));
            m_position = end;
            return;
        }
    }

    void beginRow()
    {
        m_rowBase = m_position;
        m_output.addRow({ m_rowBase, m_output.cellCount() });
    }

    void endTable(bool lastPiece)
    {
        if (lastPiece)
            m_output.addRow({ m_size, m_output.cellCount() });
    }

    void addNone() { m_output.addCell(Cell { 0, uint32_t(Kind::None) << 30 }); }

    void addSlice(qsizetype begin, qsizetype length, Kind kind)
    {
        const qsizetype relative = begin - m_rowBase;
        if (relative > qsizetype(std::numeric_limits<uint32_t>::max())
            || length > qsizetype(0x3fffffff)) {
            // Too far into its row or too long for eight bytes: rare enough to copy.
            addCopied(kind == Kind::DoubledQuotes ? unescapeQuotes(m_data + begin, length)
                                                  : QString::fromUtf8(m_data + begin, length));
            return;
        }
        m_output.addCell(Cell { uint32_t(relative), uint32_t(length) | (uint32_t(kind) << 30) });
    }

    void addCopied(QString text)
    {
        const uint32_t index = m_output.addCopied(std::move(text));
        m_output.addCell(Cell { index, uint32_t(Kind::Copied) << 30 });
    }

    Output &m_output;
    const char *m_data;
    qsizetype m_size;
    qsizetype m_position;
    qsizetype m_rowBase = 0;
    CsvLineEnd m_lineEnd;
    bool m_endedOnLineEnd = false;
};

QString CsvTable::text(qsizetype row, qsizetype column) const
{
    const Cell &cell = cellAt(row, column);
    const char *begin = m_bytes.constData() + m_rows[size_t(row)].byteBase + cell.start;
    switch (cell.kind()) {
    case Kind::Slice:
        return QString::fromUtf8(begin, cell.length());
    case Kind::DoubledQuotes:
        return unescapeQuotes(begin, cell.length());
    case Kind::Copied:
        return m_copied[cell.start];
    case Kind::None:
        break;
    }
    return QString();
}

void CsvTable::releaseRows(qsizetype begin, qsizetype end)
{
    if (begin >= end || !m_bytes.isDetached())
        return;
    const Row &first = m_rows[size_t(begin)];
    const Row &last = m_rows[size_t(end)];
    releasePages(m_bytes.constData() + first.byteBase, size_t(last.byteBase - first.byteBase));
    releasePages(
        m_cells.data() + first.firstCell, size_t(last.firstCell - first.firstCell) * sizeof(Cell));
}

void readInOnePiece(CsvTable &table, qsizetype start)
{
    table.m_rows.clear();
    CsvTableOutput output(table);
    CsvReader<CsvTableOutput>(
        output, table.m_bytes.constData(), start, table.m_bytes.size(), CsvLineEnd::Unknown)
        .run(true);
}

// Reads the text in the pieces of its split, each into its share of the table's lists, or
// in one piece when the split makes one; false, with the table left empty, when a piece
// reads otherwise than the split counted.
bool readInPieces(CsvTable &table, qsizetype start, std::span<const qsizetype> cuts)
{
    const char *data = table.m_bytes.constData();
    const qsizetype size = table.m_bytes.size();
    const CsvRecordSplit split = splitCsvRecords(data, start, size, cuts);
    if (split.pieces.size() < 2) {
        readInOnePiece(table, start);
        return true;
    }
    std::vector<qsizetype> firstCells;
    std::vector<qsizetype> firstRows;
    qsizetype cells = 0;
    qsizetype rows = 0;
    for (const CsvPiece &piece : split.pieces) {
        firstCells.push_back(cells);
        firstRows.push_back(rows);
        cells += piece.cells;
        rows += piece.rows;
    }
    table.m_cells.clear();
    table.m_rows.clear();
    table.m_cells.resize(size_t(cells));
    table.m_rows.resize(size_t(rows) + 1);
    adviseHugePages(table.m_cells.data(), table.m_cells.size() * sizeof(CsvTable::Cell));
    adviseHugePages(table.m_rows.data(), table.m_rows.size() * sizeof(CsvTable::Row));

    std::vector<CsvPieceOutput> outputs;
    outputs.reserve(split.pieces.size());
    for (size_t i = 0; i < split.pieces.size(); ++i) {
        // The last piece also writes the row that marks the end.
        const bool last = i + 1 == split.pieces.size();
        outputs.emplace_back(table, firstCells[i], split.pieces[i].cells, firstRows[i],
            split.pieces[i].rows + (last ? 1 : 0));
    }
    runTasks(split.pieces.size(), [&](size_t i) {
        const CsvPiece &piece = split.pieces[i];
        CsvReader<CsvPieceOutput>(outputs[i], data, piece.begin, piece.end, split.lineEnd)
            .run(i + 1 == split.pieces.size());
    });
    const bool filled = std::all_of(outputs.begin(), outputs.end(),
        [](const CsvPieceOutput &output) { return output.filled(); });
    if (!filled) {
        table.m_cells = {};
        table.m_rows = { CsvTable::Row { 0, 0 } };
        return false;
    }
    for (CsvPieceOutput &output : outputs)
        output.handOverCopied(table);
    return true;
}

bool joinCsvParts(CsvTable &table, std::vector<CsvTable> &parts);

// Reads the text in pieces that start where rows would start after the cuts if the cuts
// were outside quotes (csvRowStartGuess), each into lists of its own that are then joined;
// false, with the table left empty, when the text makes one piece or a guess was wrong:
// a piece before a guessed start did not end on a line end there. Reading from a true row
// start, a piece reads as the whole text would, so that a piece that does end on a line end
// shows the next piece's start true in turn. One read of the text when the guesses hold,
// which they do but where a cut falls inside a quoted field that holds a line end; the join
// copies the cell lists once, on the pieces' threads.
bool readFromGuessedRowStarts(CsvTable &table, qsizetype start, std::span<const qsizetype> cuts)
{
    const char *data = table.m_bytes.constData();
    const qsizetype size = table.m_bytes.size();
    if (start >= size)
        return false;
    const CsvLineEnd lineEnd = csvLineEnd(data, start, size);
    if (lineEnd == CsvLineEnd::Unknown)
        return false;
    std::vector<qsizetype> starts { start };
    for (const qsizetype cut : cuts) {
        if (cut <= starts.back())
            continue;
        const qsizetype guess = csvRowStartGuess(data, cut, size, lineEnd);
        if (guess > starts.back() && guess < size)
            starts.push_back(guess);
    }
    const size_t pieces = starts.size();
    if (pieces < 2)
        return false;
    starts.push_back(size);

    std::vector<CsvTable> parts(pieces);
    std::vector<char> endedOnLineEnd(pieces, 0);
    runTasks(pieces, [&](size_t i) {
        bool ended = false;
        parts[i] = readCsvPart(data, starts[i], starts[i + 1], lineEnd, i + 1 == pieces, ended);
        endedOnLineEnd[i] = ended;
    });
    for (size_t i = 0; i + 1 < pieces; ++i) {
        if (!endedOnLineEnd[i])
            return false;
    }
    return joinCsvParts(table, parts);
}

CsvTable readCsvPart(const char *data, qsizetype begin, qsizetype end, CsvLineEnd lineEnd,
    bool last, bool &endedOnLineEnd)
{
    CsvTable part;
    part.m_rows.clear();
    CsvTableOutput output(part);
    CsvReader<CsvTableOutput> reader(output, data, begin, end, lineEnd);
    reader.run(last);
    endedOnLineEnd = reader.endedOnLineEnd();
    return part;
}

bool joinCsvParts(CsvTable &table, std::vector<CsvTable> &parts)
{
    const size_t pieces = parts.size();
    std::vector<qsizetype> firstCells;
    std::vector<qsizetype> firstRows;
    std::vector<uint32_t> firstCopied;
    qsizetype cells = 0;
    qsizetype rows = 0;
    size_t copied = 0;
    for (const CsvTable &part : parts) {
        firstCells.push_back(cells);
        firstRows.push_back(rows);
        firstCopied.push_back(uint32_t(copied));
        cells += qsizetype(part.m_cells.size());
        rows += qsizetype(part.m_rows.size()); // the last piece's includes the end row
        copied += part.m_copied.size();
    }
    if (copied > size_t(std::numeric_limits<uint32_t>::max()))
        return false;
    table.m_cells.clear();
    table.m_rows.clear();
    table.m_cells.resize(size_t(cells));
    table.m_rows.resize(size_t(rows));
    adviseHugePages(table.m_cells.data(), table.m_cells.size() * sizeof(CsvTable::Cell));
    adviseHugePages(table.m_rows.data(), table.m_rows.size() * sizeof(CsvTable::Row));
    // Each part's lists go back to the system a stretch at a time as they are copied, so that
    // the joined lists do not take their memory beside the parts' whole.
    runTasks(pieces, [&](size_t i) {
        CsvTable &part = parts[i];
        CsvTable::Cell *cellsOut = table.m_cells.data() + firstCells[i];
        const bool renumber = !part.m_copied.empty() && firstCopied[i] != 0;
        inStretches(part.m_cells, [&](size_t begin, size_t end) {
            if (!renumber) {
                std::memcpy(cellsOut + begin, part.m_cells.data() + begin,
                    (end - begin) * sizeof(CsvTable::Cell));
                return;
            }
            for (size_t c = begin; c < end; ++c) {
                CsvTable::Cell cell = part.m_cells[c];
                if (cell.kind() == CsvTable::Kind::Copied)
                    cell.start += firstCopied[i];
                cellsOut[c] = cell;
            }
        });
        CsvTable::Row *rowsOut = table.m_rows.data() + firstRows[i];
        inStretches(part.m_rows, [&](size_t begin, size_t end) {
            for (size_t r = begin; r < end; ++r)
                rowsOut[r] = { part.m_rows[r].byteBase, part.m_rows[r].firstCell + firstCells[i] };
        });
        part.m_cells = {};
        part.m_rows = {};
    });
    table.m_copied.reserve(copied);
    for (CsvTable &part : parts)
        std::move(part.m_copied.begin(), part.m_copied.end(), std::back_inserter(table.m_copied));
    return true;
}

CsvTable readCsv(QByteArray utf8, qsizetype start)
{
    // Below this a piece costs more to start than it saves.
    constexpr qsizetype minimumPieceBytes = qsizetype(1) << 20;
    CsvTable table;
    table.m_bytes = std::move(utf8);
    const std::vector<IndexRange> ranges
        = splitIndexRange(table.m_bytes.size() - start, minimumPieceBytes);
    if (ranges.size() > 1) {
        std::vector<qsizetype> cuts;
        for (size_t i = 1; i < ranges.size(); ++i)
            cuts.push_back(start + ranges[i].begin);
        if (readFromGuessedRowStarts(table, start, cuts) || readInPieces(table, start, cuts))
            return table;
    }
    readInOnePiece(table, start);
    return table;
}

CsvTable csvTableOf(QByteArray utf8, qsizetype start, std::vector<CsvTable> &parts)
{
    CsvTable table;
    table.m_bytes = std::move(utf8);
    if (parts.size() == 1) {
        table.m_cells = std::move(parts.front().m_cells);
        table.m_rows = std::move(parts.front().m_rows);
        table.m_copied = std::move(parts.front().m_copied);
    } else if (!joinCsvParts(table, parts)) {
        readInOnePiece(table, start);
    }
    parts.clear();
    return table;
}

std::optional<CsvTable> readCsvInPieces(
    QByteArray utf8, qsizetype start, std::span<const qsizetype> cuts, CsvPieceStarts starts)
{
    CsvTable table;
    table.m_bytes = std::move(utf8);
    const bool read = starts == CsvPieceStarts::guessed
        ? readFromGuessedRowStarts(table, start, cuts)
        : readInPieces(table, start, cuts);
    if (!read)
        return std::nullopt;
    return table;
}

} // namespace plenwick
