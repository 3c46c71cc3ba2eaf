#pragma once

#include "pipeline/io/xlsx/xlsx_part_pieces.h"

#include <string>

namespace plenwick {

class XlsxPackage;
class XlsxSheetReader;

// Reads a worksheet part through `reader` in pieces on workerThreads() threads
// (readXlsxPartInPieces), cut past row ends. If the head ends inside sheetData between rows,
// every later piece is parsed by a parser of its own on a worker, framed by the head's
// worksheet and sheetData start tags, into rows and texts of its own, and merged into the
// sheet in order. Any failure is thrown, and the caller reads the part again alone.
void readXlsxSheetInPieces(
    XlsxSheetReader &reader, XlsxPackage &package, const std::string &partName);

} // namespace plenwick
