/*
 * Gathers typed cells for spreadsheet output. A sheet keeps the cells of its rows end to end in
 * one list, with the index where each row starts, so a row must be begun before its first cell and
 * only the last row can grow. Texts sit in a second list that cells point into by index. Values
 * with no fitting spreadsheet number become text as they are added. The workbook finds or creates
 * its sheets by case-folded name.
 */
#include "pipeline/io/output_workbook.h"

#include "pipeline/io/output_error.h"
#include "pipeline/model/raw_cell.h"
#include "platform/civil_date.h"
#include "platform/number_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int64_t microsecondsPerDay = 86'400'000'000;
// Beyond this an integer no longer has an exact double.
constexpr int64_t maxExactInteger = int64_t(1) << 53;

QString cutText(QString text)
{
    if (text.size() <= maxCellTextLength)
        return text;
    qsizetype length = maxCellTextLength;
    // With a high surrogate as unit 32,767, the cut keeps 32,766 units.
    if (text[length - 1].isHighSurrogate())
        --length; // never half a character
    text.truncate(length);
    return text;
}

} // namespace

std::optional<double> spreadsheetSerial(int64_t year, int month, int day, int64_t microsecondOfDay)
{
    if (year < 1900 || year > 9999)
        return std::nullopt;
    const int64_t days = daysFromCivil(year, month, day);
    // Spreadsheet programs count 1900 as a leap year: dates before its March are one day
    // nearer their origin than the calendar says.
    const int64_t origin = days < daysFromCivil(1900, 3, 1) ? daysFromCivil(1899, 12, 31)
                                                            : daysFromCivil(1899, 12, 30);
    // 1900-02-28 gives 59 and 1900-03-01 gives 61, which leaves 60 for the leap day that never
    // was. The time is a fraction of a day: noon adds 0.5.
    return double(days - origin) + double(microsecondOfDay) / double(microsecondsPerDay);
}

void OutputSheet::reserve(int64_t rows, int64_t cellsPerRow)
{
    // beginRow keeps rowCount() within maxSheetRows, so the upper bound never falls below zero,
    // which std::clamp requires.
    rows = std::clamp<int64_t>(rows, 0, maxSheetRows - rowCount());
    cellsPerRow = std::clamp<int64_t>(cellsPerRow, 0, maxSheetColumns);
    m_rowStarts.reserve(m_rowStarts.size() + size_t(rows));
    m_cells.reserve(m_cells.size() + size_t(rows * cellsPerRow));
}

void OutputSheet::beginRow()
{
    if (rowCount() >= maxSheetRows)
        throw OutputError(u"The sheet \"%1\" cannot hold more than %2 rows"_s.arg(m_name)
                              .arg(maxSheetRows));
    // A row left without cells has the same start as the row after it.
    m_rowStarts.push_back(m_cells.size());
}

// Pushes the finished cell itself, so addCell returns right after calling it; reaching the push at
// its end would add a second cell.
void OutputSheet::addText(QString text)
{
    // The index must fit the cell's 32-bit textIndex.
    if (m_texts.size() >= std::numeric_limits<uint32_t>::max())
        throw OutputError(u"The sheet \"%1\" holds too many texts"_s.arg(m_name));
    m_textUnits += text.size();
    OutputCell cell;
    cell.kind = OutputCell::Kind::Text;
    cell.textIndex = uint32_t(m_texts.size());
    m_texts.push_back(cutText(std::move(text)));
    m_cells.push_back(cell);
}

void OutputSheet::addCell(const std::optional<SpreadsheetCell> &cell)
{
    // The new cell's column is the number of cells already in the row. back() needs a row to have
    // been begun.
    const int64_t column = int64_t(m_cells.size() - m_rowStarts.back());
    if (column >= maxSheetColumns)
        throw OutputError(u"The sheet \"%1\" cannot hold more than %2 columns"_s.arg(m_name)
                              .arg(maxSheetColumns));
    m_columnCount = std::max(m_columnCount, column + 1);

    OutputCell out;
    // An empty cell still takes its place, so the cells after it keep their columns.
    if (!cell) {
        m_cells.push_back(out);
        return;
    }
    using Kind = SpreadsheetCell::Kind;
    switch (cell->kind()) {
    case Kind::Text:
        if (cell->textValue().isEmpty())
            m_cells.push_back(out);
        else
            addText(cell->textValue());
        return;
    case Kind::Integer:
        // 9007199254740993, one past the limit, would round to 9007199254740992 as a double, so it
        // is kept as its digits.
        if (cell->integerValue() > maxExactInteger || cell->integerValue() < -maxExactInteger) {
            addText(QString::number(cell->integerValue()));
            return;
        }
        out.kind = OutputCell::Kind::Number;
        out.number = double(cell->integerValue());
        break;
    case Kind::Double:
        if (!std::isfinite(cell->numberValue())) {
            addText(numberText(cell->numberValue()));
            return;
        }
        out.kind = OutputCell::Kind::Number;
        out.number = cell->numberValue();
        break;
    case Kind::Boolean:
        out.kind = OutputCell::Kind::Boolean;
        out.number = cell->booleanValue() ? 1 : 0;
        break;
    case Kind::Date: {
        const auto &date = cell->dateValue();
        const auto serial = spreadsheetSerial(date.year, date.month, date.day, 0);
        // A date in 1899, for example, has no serial and is stored as text.
        if (!serial) {
            addText(parseExcelCell(cell).text());
            return;
        }
        out.kind = OutputCell::Kind::Date;
        out.number = *serial;
        break;
    }
    case Kind::DateTime: {
        const auto &f = cell->dateTimeValue();
        // Widened to 64 bits before multiplying: 13:30 is 48,600,000,000 microseconds, which
        // becomes the fraction 0.5625.
        const int64_t micros =
            ((int64_t(f.hour) * 60 + f.minute) * 60 + f.second) * 1'000'000
            + int64_t(f.millisecond) * 1000 + f.microsecond;
        const auto serial = spreadsheetSerial(f.year, f.month, f.day, micros);
        if (!serial) {
            addText(parseExcelCell(cell).text());
            return;
        }
        out.kind = OutputCell::Kind::DateTime;
        out.number = *serial;
        break;
    }
    case Kind::Time:
        // Spreadsheet programs show no negative durations.
        if (cell->timeValue().microseconds < 0) {
            addText(parseExcelCell(cell).text());
            return;
        }
        out.kind = OutputCell::Kind::Time;
        // A duration is counted in days and may pass one: 36 hours gives 1.5.
        out.number = double(cell->timeValue().microseconds) / double(microsecondsPerDay);
        break;
    }
    m_cells.push_back(out);
}

void OutputSheet::setColumnFormat(int64_t column, QString formatCode)
{
    // Columns passed over get no format: setting column 3 first leaves 0 to 2 as none. The column
    // must not be negative.
    if (size_t(column) >= m_columnFormats.size())
        m_columnFormats.resize(size_t(column) + 1);
    m_columnFormats[size_t(column)] = std::move(formatCode);
}

std::pair<const OutputCell *, const OutputCell *> OutputSheet::row(int64_t r) const
{
    // A row ends where the next one starts, and the last at the end of the list. The pointers hold
    // only until a cell is added, which may move the list.
    const size_t start = m_rowStarts[size_t(r)];
    const size_t end = size_t(r) + 1 < m_rowStarts.size() ? m_rowStarts[size_t(r) + 1]
                                                          : m_cells.size();
    return {m_cells.data() + start, m_cells.data() + end};
}

OutputSheet &OutputWorkbook::sheet(const QString &name, bool *created)
{
    const QString folded = name.toCaseFolded();
    if (const auto found = m_byFoldedName.constFind(folded); found != m_byFoldedName.cend()) {
        if (created)
            *created = false;
        // The sheet keeps the spelling it was created with: asking for "data" after "Data" returns
        // the sheet named "Data".
        return *m_sheets[*found];
    }
    // The size before the push is the new sheet's index. Sheets are held by pointer, so references
    // handed out earlier survive the list's growth.
    m_byFoldedName.insert(folded, m_sheets.size());
    m_sheets.push_back(std::make_unique<OutputSheet>(name));
    if (created)
        *created = true;
    return *m_sheets.back();
}

} // namespace plenwick
