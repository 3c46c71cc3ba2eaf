#pragma once

#include "pipeline/io/text_interner.h"
#include "pipeline/io/xlsx/xlsx_package.h"
#include "pipeline/io/xlsx/xlsx_piece_merge.h"
#include "pipeline/io/xlsx/xlsx_sheet.h"
#include "pipeline/io/xlsx/xlsx_sheet_piece.h"
#include "pipeline/io/xlsx/xlsx_xml.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plenwick {

// Streams one worksheet part into a sheet: worksheet > sheetData > row > c > (v | is | f).
// Cells without "r" follow the previous cell of their row, rows without "r" the previous
// row. A number in a date-styled cell becomes a date, date-time or time right here.
//
// With more than one worker thread a big part is read in pieces (readXlsxSheetInPieces);
// the sheet, the text pool and every error come out as they do from one thread.
class XlsxSheetReader : public XlsxXmlHandler {
public:
    XlsxSheetReader(XlsxSheet &sheet, XlsxSharedData &shared, size_t sharedStringCount,
        bool date1904, XlsxBudget &budget);

    void read(XlsxPackage &package, const std::string &partName);

    // Inside sheetData, outside any row: where a piece may start.
    bool betweenRows() const { return m_inSheetData && !m_inRow && !m_inCell; }
    // Reads a piece of the part on its own, on any thread; the last one holds the part's
    // end, so no closing tags follow it.
    std::unique_ptr<XlsxSheetPiece> readPiece(
        const XlsxPieceFrame &frame, std::string_view xml, bool last, int maxDepth) const;
    // The part's head is read: hands the sheet, the texts met and the rows counted on to
    // the merge of the pieces after it.
    XlsxPieceMerge continueInPieces();

    void startElement(std::string_view name, const char **attributes) override;
    void endElement(std::string_view name) override;
    void characters(const char *data, int length) override;

private:
    enum class CellType : uint8_t {
        Number,
        SharedString,
        InlineString,
        FormulaString,
        Boolean,
        Error,
        Date
    };
    enum class Capture : uint8_t { None, Value, InlineText };

    XlsxSheetReader(XlsxSheetPiece &piece, const XlsxSheetReader &owner);

    void readAlone(XlsxPackage &package, const std::string &partName);
    void finishPiece();
    TextInterner<int64_t> &columnTexts(uint32_t column);
    void startRow(const char **attributes);
    void startCell(const char **attributes);
    void finishCell();
    void store(XlsxCellKind kind, int64_t payload);
    void storeText(std::string_view utf8);
    void storeNumber(std::string_view literal);
    [[noreturn]] void fail(const char *what) const;

    XlsxSheet &m_sheet;
    XlsxSharedData &m_shared;
    size_t m_sharedStringCount;
    bool m_date1904;
    XlsxBudget &m_budget;
    size_t m_cellTextBytes;
    std::string m_partName;
    XlsxSheetPiece *m_piece = nullptr; // when reading a piece

    bool m_inSheetData = false;
    bool m_inRow = false;
    bool m_rowStored = false;
    int64_t m_row = -1;
    int64_t m_nextColumn = 0;

    bool m_inCell = false;
    uint32_t m_column = 0;
    int m_style = -1;
    CellType m_type = CellType::Number;
    Capture m_capture = Capture::None;
    bool m_hasValue = false;
    bool m_hasInline = false;
    int m_inlineDepth = 0;
    int m_phonetic = 0;
    std::string m_value;
    std::string m_inline;
    // Pool indexes of the texts met so far, per column: a repeated text takes no new entry.
    std::vector<std::optional<TextInterner<int64_t>>> m_columnTexts;
};

} // namespace plenwick
