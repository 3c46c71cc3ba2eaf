#pragma once

#include "pipeline/io/xlsx/xlsx_sheet.h"

#include <cstdint>
#include <span>
#include <vector>

namespace plenwick {

// The rectangle of a sheet that preprocessing leaves: rows from a first one on, and the sheet
// columns that were kept, every row holding one entry per column. Entries are looked up in
// the sheet's sparse rows rather than stored, so a stray cell far out costs one row slot, not
// millions of empty entries. The sheet must outlive the grid.
class SheetGrid {
public:
    SheetGrid() = default;
    // Rows firstRow.. of the sheet's extent, sheet columns firstColumn.. of its extent.
    SheetGrid(const XlsxSheet &sheet, int firstRow, int firstColumn);

    qsizetype rowCount() const { return qsizetype(m_rows.size()); }
    qsizetype columnCount() const { return qsizetype(m_columns.size()); }

    // The stored cell at a position, or nullptr for a none entry.
    const XlsxStoredCell *entry(qsizetype row, qsizetype column) const;
    // The entry as a cell; a cell without value for a none entry.
    XlsxCell cell(qsizetype row, qsizetype column) const;
    // The sheet the entries are of; nullptr for an empty grid.
    const XlsxSheet *sheet() const { return m_sheet; }

    void dropFirstRow();
    // Keeps the columns whose flag is false, in order.
    void removeColumns(const std::vector<bool> &removed);

private:
    const XlsxSheet *m_sheet = nullptr;
    std::vector<std::span<const XlsxStoredCell>> m_rows; // a row's stored cells, by column
    std::vector<uint32_t> m_columns; // the sheet column of each column
};

} // namespace plenwick
