#include "pipeline/io/xlsx/xlsx_sheet_pieces.h"

#include "pipeline/io/xlsx/xlsx_piece_merge.h"
#include "pipeline/io/xlsx/xlsx_sheet_reader.h"
#include "pipeline/io/xlsx/xlsx_xml.h"

#include <optional>

namespace plenwick {

namespace {

std::string_view localName(std::string_view name)
{
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// A sheet's pieces: the rows between two row ends, framed by the worksheet and sheetData
// start tags, merged into the sheet by a merge that goes on from the head's reader.
class SheetPieceWork : public XlsxPieceWork {
public:
    explicit SheetPieceWork(XlsxSheetReader &reader) : m_reader(reader) {}

    // The frame when the head ends between rows of a worksheet's sheetData.
    std::optional<XlsxPieceFrame> begin(std::string_view head, const XlsxXmlStream &stream) override
    {
        if (stream.depth() != 2 || !m_reader.betweenRows())
            return std::nullopt;
        XlsxPieceFrame frame;
        for (const int depth : { 1, 2 }) {
            const std::optional<XlsxOpenTag> open = xlsxOpenTag(head, stream, depth);
            if (!open || localName(open->name) != (depth == 1 ? "worksheet" : "sheetData"))
                return std::nullopt;
            frame.opening += open->tag;
            frame.closing.insert(0, "</" + std::string(open->name) + ">");
        }
        m_merge.emplace(m_reader.continueInPieces());
        return frame;
    }

    std::unique_ptr<XlsxPiece> parse(
        const XlsxPieceFrame &frame, std::string_view xml, bool last, int maxDepth) const override
    {
        return m_reader.readPiece(frame, xml, last, maxDepth);
    }

    bool hasTexts(const XlsxPiece &piece, size_t group) const override
    {
        return !static_cast<const XlsxSheetPiece &>(piece).groups[group].empty();
    }

    void findTexts(XlsxPiece &piece, size_t group) override
    {
        m_merge->findTexts(static_cast<XlsxSheetPiece &>(piece), group);
    }

    void merge(XlsxPiece &piece) override { m_merge->merge(static_cast<XlsxSheetPiece &>(piece)); }

private:
    XlsxSheetReader &m_reader;
    std::optional<XlsxPieceMerge> m_merge;
};

} // namespace

void readXlsxSheetInPieces(
    XlsxSheetReader &reader, XlsxPackage &package, const std::string &partName)
{
    SheetPieceWork work(reader);
    // Every piece's merge costs something of its own beside its rows: fewer, bigger pieces.
    readXlsxPartInPieces(
        work, reader, package, partName, "row", { size_t(512) << 10, size_t(2) << 20 });
}

} // namespace plenwick
