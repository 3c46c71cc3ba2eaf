#pragma once

#include "pipeline/io/text_interner.h"
#include "pipeline/io/xlsx/xlsx_sheet.h"
#include "pipeline/io/xlsx/xlsx_sheet_piece.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace plenwick {

// Puts the pieces of a sheet read on their own into the sheet, in order, as one reader going
// on through their XML would have: the same rows and cells, text pool entries and budgets.
// It goes on from where the reader of the part's head stopped.
//
// What a column makes of each text cell (an entry of its own, one shared from then on, one
// met before) is found for a group of columns at a time, each group's pieces in order, so
// that groups are found at once on other threads; merge() then only places texts and rows.
class XlsxPieceMerge {
public:
    using ColumnTexts = std::vector<std::optional<TextInterner<int64_t>>>;

    // `row`: the last row the head started, -1 for none; `columnTexts`: the head's texts by
    // column, with their pool indexes.
    XlsxPieceMerge(XlsxSheet &sheet, XlsxSharedData &shared, XlsxBudget &budget, int64_t row,
        ColumnTexts columnTexts, std::string partName);

    // Each group's pieces come in order, the groups on any threads.
    void findTexts(XlsxSheetPiece &piece, size_t group);
    // Pieces come in order, their texts found.
    void merge(XlsxSheetPiece &piece);

private:
    // Entries a piece made hold ~ the count of the column's entries made before, which the
    // merge gives pool indexes to.
    struct Column {
        std::optional<TextInterner<int64_t>> texts;
        int64_t made = 0;
    };
    Column &column(size_t column);

    XlsxSheet &m_sheet;
    XlsxSharedData &m_shared;
    XlsxBudget &m_budget;
    int64_t m_row;
    std::string m_partName;
    // By group, then column / textGroups: each only touched by its group's finds.
    std::array<std::vector<Column>, XlsxSheetPiece::textGroups> m_columns;
    // Pool indexes of the entries the pieces made, by column.
    std::vector<std::vector<int64_t>> m_madePool;
};

} // namespace plenwick
