#pragma once

#include "pipeline/io/xlsx/xlsx_cell.h"

#include <QString>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace plenwick {

// A value cell as stored: 16 bytes, its text (if any) in the workbook's text pool.
struct XlsxStoredCell {
    int64_t payload = 0; // integer, double bits, boolean, pool index or microseconds
    uint32_t column = 0; // from 0
    uint32_t styleAndKind = 0; // kind in the top 4 bits, style index + 1 below (0: none)

    static constexpr uint32_t styleMask = (1u << 28) - 1;
    XlsxCellKind kind() const { return XlsxCellKind(styleAndKind >> 28); }
    // -1 when the cell names no style.
    int style() const { return int(styleAndKind & styleMask) - 1; }
};

// A row that holds at least one value cell: its index from 0 and its run of cells.
struct XlsxRow {
    uint32_t index = 0;
    uint32_t firstCell = 0;
    uint32_t cellCount = 0;
};

// What all sheets of one workbook share: the text pool (shared strings first, then every
// inline string) and the styles.
struct XlsxSharedData {
    std::vector<QString> texts;
    std::vector<XlsxStyle> styles;
};

// One sheet, stored sparsely: only cells that hold a value, in rows ascending by index,
// cells ascending by column. Empty cells, styled or not, take no room and widen nothing.
class XlsxSheet {
public:
    XlsxSheet(QString name, std::shared_ptr<const XlsxSharedData> shared);

    const QString &name() const { return m_name; }
    // The extent: 1 + the last row and 1 + the last column that hold a value (0 when empty).
    int rowCount() const { return m_rowCount; }
    int columnCount() const { return m_columnCount; }

    std::span<const XlsxRow> rows() const { return m_rows; }
    std::span<const XlsxStoredCell> cells(const XlsxRow &row) const
    {
        return std::span(m_blocks[row.firstCell >> blockBits].data() + (row.firstCell & blockMask),
            row.cellCount);
    }
    XlsxCell cell(const XlsxStoredCell &stored) const;
    // A text cell's text, read in place; `cell` hands out a copy, whose share of the text is
    // a write to its count that every thread reading the same text would contend for.
    const QString &text(const XlsxStoredCell &stored) const
    {
        return m_shared->texts[size_t(stored.payload)];
    }
    // A cell's style; nullptr when it names none.
    const XlsxStyle *style(const XlsxStoredCell &stored) const
    {
        const int style = stored.style();
        return style >= 0 && size_t(style) < m_shared->styles.size()
            ? &m_shared->styles[size_t(style)]
            : nullptr;
    }
    // The cell at a position; a cell without value where nothing is stored.
    XlsxCell cellAt(int row, int column) const;
    size_t storedCellCount() const { return m_cellCount; }
    // The largest grid a workbook may use.
    static constexpr int64_t maxRows = 1'048'576;
    static constexpr int64_t maxColumns = 16'384;
    // More cells than this in one row cannot be a real sheet (the grid has 16,384 columns).
    static constexpr uint32_t maxCellsPerRow = 16'384;

private:
    friend class XlsxSheetReader;
    friend class XlsxPieceMerge;
    // Cells live in blocks that never move, so a big sheet grows without copying; a row's
    // cells stay together in one block (a row that would straddle two moves to the next).
    static constexpr uint32_t blockBits = 16;
    static constexpr uint32_t blockSize = 1u << blockBits;
    static constexpr uint32_t blockMask = blockSize - 1;
    static_assert(blockSize >= maxCellsPerRow);

    // Appends a cell to the current row, or to a new row of that index.
    void append(uint32_t rowIndex, bool newRow, const XlsxStoredCell &cell);
    // Appends a whole row, placed as appending its cells one by one places it.
    void appendRow(uint32_t rowIndex, std::span<const XlsxStoredCell> cells);
    // Drops every row, for a sheet that is read again.
    void clear();
    // Sorts rows and cells when the file listed them out of order (later duplicates win)
    // and computes the extent.
    void finish();

    QString m_name;
    std::shared_ptr<const XlsxSharedData> m_shared;
    std::vector<XlsxRow> m_rows;
    std::vector<std::vector<XlsxStoredCell>> m_blocks;
    size_t m_cellCount = 0;
    int m_rowCount = 0;
    int m_columnCount = 0;
};

} // namespace plenwick
