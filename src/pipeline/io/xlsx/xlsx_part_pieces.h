#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace plenwick {

class XlsxPackage;
class XlsxXmlHandler;
class XlsxXmlStream;

// What one piece of a part, read on its own, comes to; each kind of part has its own.
struct XlsxPiece {
    virtual ~XlsxPiece() = default;
};

// Around a piece as it is parsed: the part's own start tags of the elements the piece lies in,
// and their end tags.
struct XlsxPieceFrame {
    std::string opening;
    std::string closing;
};

// The start tag, as it stands in `head`, of the element open at `depth` (1 or 2) where the
// stream parsing the head is now, and its name as written; none unless it is one whole
// start tag of an element not yet ended.
struct XlsxOpenTag {
    std::string_view tag;
    std::string_view name;
};
std::optional<XlsxOpenTag> xlsxOpenTag(
    std::string_view head, const XlsxXmlStream &stream, int depth);

// What reads a kind of part in pieces: the frame the head ended in, a piece's parse on a
// worker, and the in-order steps that put the pieces into what the head began.
class XlsxPieceWork {
public:
    // Texts of a piece may be found in groups, each group's pieces in order, before the merge.
    static constexpr size_t textGroups = 8;

    virtual ~XlsxPieceWork() = default;
    // Once the head is parsed: the frame of the later pieces, or none when the head did not
    // end where pieces can go on from, and the rest is parsed with it.
    virtual std::optional<XlsxPieceFrame> begin(std::string_view head, const XlsxXmlStream &stream)
        = 0;
    // On any thread; throws when the piece is not one that the in-order merge can take.
    virtual std::unique_ptr<XlsxPiece> parse(
        const XlsxPieceFrame &frame, std::string_view xml, bool last, int maxDepth) const = 0;
    virtual bool hasTexts(const XlsxPiece &, size_t /*group*/) const { return false; }
    virtual void findTexts(XlsxPiece &, size_t /*group*/) {}
    // Pieces come in order, their texts found.
    virtual void merge(XlsxPiece &piece) = 0;
};

// Where a part is cut, in bytes: pieces big enough that a piece's parser, merge and thread
// hand-over cost little beside its parse, small enough that the last piece, parsed after the
// part is in, is over soon; the head, parsed before any worker starts, smaller.
struct XlsxPieceSizes {
    size_t head = 0;
    size_t piece = 0;
};

// Reads a part on workerThreads() threads. As the part inflates on this thread, its XML is
// cut into pieces of `sizes` just past the end of an `element` (XlsxElementCuts).
// The head, up to the first cut, is parsed here by `head` as by a read alone; if it is in
// UTF-8 and `work` finds a frame where it ends, every later piece is parsed on a worker and
// the pieces are merged strictly in order as they come in. Otherwise the rest of the part is
// parsed here too.
//
// A few pieces are in flight at a time, so the part's XML is never held whole. Any failure
// (broken XML, a limit, a piece that does not end where the next one goes on, the package) is
// thrown, and the caller reads the part again alone, which finds the first fault.
void readXlsxPartInPieces(XlsxPieceWork &work, XlsxXmlHandler &head, XlsxPackage &package,
    const std::string &partName, std::string_view element, XlsxPieceSizes sizes);

// Counts a part read again alone after its pieces failed.
void countXlsxPartReadAgain();

// For tests: while one lives, parts are cut into pieces of about `bytes` bytes, their heads
// too, so that a small part is read as a big one would be; it tells how many pieces were
// merged and how many parts read again alone since it was made.
class XlsxPieceBytesOverride {
public:
    explicit XlsxPieceBytesOverride(size_t bytes);
    ~XlsxPieceBytesOverride();
    XlsxPieceBytesOverride(const XlsxPieceBytesOverride &) = delete;
    XlsxPieceBytesOverride &operator=(const XlsxPieceBytesOverride &) = delete;

    size_t piecesMerged() const;
    size_t partsReadAgain() const;

private:
    size_t m_previous;
    size_t m_merged;
    size_t m_readAgain;
};

} // namespace plenwick
