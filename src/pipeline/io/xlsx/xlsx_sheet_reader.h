#pragma once

#include "pipeline/io/text_interner.h"
#include "pipeline/io/xlsx/xlsx_package.h"
#include "pipeline/io/xlsx/xlsx_sheet.h"
#include "pipeline/io/xlsx/xlsx_xml.h"

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plenwick {

// Budgets shared by all sheets of one workbook.
struct XlsxBudget {
    int64_t cells = 0;
    int64_t textUnits = 0;
    size_t cellTextBytes = 0;
};

// A stretch of a sheet's rows read on its own (the XML between two row ends), to be merged
// into the sheet in order. Its text cells name its own texts, as ~index.
struct XlsxSheetPiece {
    XlsxSheet sheet { QString(), nullptr };
    std::vector<QString> texts;
    std::vector<uint32_t> uses; // cells naming each text
    // The UTF-8 bytes each text came from, one after the other.
    std::string keys;
    std::vector<size_t> keyEnds;
    // Counted down from no bound at all; the merge counts what the piece used.
    XlsxBudget budget { unbounded, unbounded, 0 };
    // Rows before the first one with a number follow the row before the piece: so many of
    // them, of which the sheet's first `leadingStoredRows` hold cells.
    bool numbered = false;
    int64_t leadingRows = 0;
    size_t leadingStoredRows = 0;
    int64_t lastRow = -1; // when numbered

    static constexpr int64_t unbounded = std::numeric_limits<int64_t>::max();

    QByteArrayView key(size_t text) const
    {
        const size_t begin = text == 0 ? 0 : keyEnds[text - 1];
        return QByteArrayView(keys.data() + begin, qsizetype(keyEnds[text] - begin));
    }
};

// Around a piece as it is parsed: the part's own start tags of the worksheet and sheetData,
// and their end tags.
struct XlsxPieceFrame {
    std::string opening;
    std::string closing;
};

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
    // Adds a piece's rows and texts as reading its XML here would have; pieces come in order.
    void merge(XlsxSheetPiece &piece);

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
