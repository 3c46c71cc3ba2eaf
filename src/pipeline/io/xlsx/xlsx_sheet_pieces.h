#pragma once

#include <cstddef>
#include <string>

namespace plenwick {

class XlsxPackage;
class XlsxSheetReader;

// Reads a worksheet part through `reader` on workerThreads() threads. As the part inflates
// on this thread, its XML is cut into pieces of a few megabytes just past a row's end
// (XlsxRowCuts). The head, up to the first cut, is parsed here as by a read alone; if it
// ends inside sheetData between rows, in UTF-8, every later piece is parsed by a parser of
// its own on a worker, framed by the head's worksheet and sheetData start tags, into rows and
// texts of its own, and the pieces are merged into the sheet strictly in order as they come
// in. Otherwise the rest of the part is parsed here too.
//
// A few pieces are in flight at a time, so the part's XML is never held whole. Any failure
// (broken XML, a limit, a piece that does not end between rows, the package) is thrown, and
// the caller reads the part again alone, which finds the first fault.
void readXlsxSheetInPieces(
    XlsxSheetReader &reader, XlsxPackage &package, const std::string &partName);

// Counts a part read again alone after its pieces failed.
void countXlsxPartReadAgain();

// For tests: while one lives, sheets are cut into pieces of about `bytes` bytes, their
// heads too, so that a small sheet is read as a big one would be; it tells how many pieces
// were merged and how many parts read again alone since it was made.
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
