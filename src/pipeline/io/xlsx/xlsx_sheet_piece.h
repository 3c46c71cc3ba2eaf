#pragma once

#include "pipeline/io/xlsx/xlsx_part_pieces.h"
#include "pipeline/io/xlsx/xlsx_sheet.h"

#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace plenwick {

// Budgets shared by all sheets of one workbook.
struct XlsxBudget {
    int64_t cells = 0;
    int64_t textUnits = 0;
    size_t cellTextBytes = 0;
};

// A stretch of a sheet's rows read on its own (the XML between two row ends), to be merged
// into the sheet in order. Its text cells name its own texts, as ~index; what the sheet's
// columns make of them is found for a group of columns at a time, each group's pieces in
// order, before the piece is merged.
struct XlsxSheetPiece : XlsxPiece {
    // How a text cell's text comes into the pool.
    enum class Fate : uint8_t {
        Alone, // a new entry, not shared
        Made, // a new entry, shared by later cells of its column
        Found, // an entry made before: `value` is its pool index, or ~ the column's made count
    };
    struct TextCell {
        int64_t value = 0;
        uint32_t text = 0;
        uint16_t column = 0;
        Fate fate = Fate::Alone;
    };
    // Columns whose texts are found together: column % textGroups.
    static constexpr size_t textGroups = XlsxPieceWork::textGroups;
    static constexpr int64_t unbounded = std::numeric_limits<int64_t>::max();
    static constexpr int64_t notFound = std::numeric_limits<int64_t>::min();

    XlsxSheet sheet { QString(), nullptr };
    std::vector<QString> texts;
    std::vector<uint32_t> uses; // cells naming each text
    // The UTF-8 bytes each text came from, one after the other.
    std::string keys;
    std::vector<size_t> keyEnds;
    // The text cells in the order of the cells, and of them those of each group.
    std::vector<TextCell> textCells;
    std::array<std::vector<uint32_t>, textGroups> groups;
    // What each text's first cell was found to be, while the groups are found.
    std::vector<int64_t> firstValues;
    // Counted down from no bound at all; the merge counts what the piece used.
    XlsxBudget budget { unbounded, unbounded, 0 };
    // Rows before the first one with a number follow the row before the piece: so many of
    // them, of which the sheet's first `leadingStoredRows` hold cells.
    bool numbered = false;
    int64_t leadingRows = 0;
    size_t leadingStoredRows = 0;
    int64_t lastRow = -1; // when numbered

    QByteArrayView key(size_t text) const
    {
        const size_t begin = text == 0 ? 0 : keyEnds[text - 1];
        return QByteArrayView(keys.data() + begin, qsizetype(keyEnds[text] - begin));
    }
};

} // namespace plenwick
