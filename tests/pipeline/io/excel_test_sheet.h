#pragma once

#include "pipeline/io/excel_processor.h"

#include <QByteArray>
#include <memory>
#include <string>
#include <vector>

namespace plenwick::test {

// A sheet written as rows of short cell notes, for loader tests:
//   ""            no cell
//   "t:abc"       an inline text
//   "n:12.5"      a number (integer or double as the literal reads)
//   "b:1"         a boolean
//   "d:2019-03-19" an ISO date cell (t="d")
//   "n1:43543"    a number with style 1; any kind takes a style index after its letter
// The styles (index: code): 0 General, 1 yyyy-mm-dd, 2 #,##0.00,
// 3 [$-804]yyyy"年"m"月"d"日", 4 hh:mm:ss, 5 m/d/yyyy (built-in 14), 6 yyyy-mm-dd hh:mm:ss,
// 7 0.00, 8 0.0;-0.0;0;"pre "@ (a text section).
using SheetNotes = std::vector<std::vector<std::string>>;

// A one-sheet workbook named "Sheet1" holding the notes.
QByteArray notedWorkbook(const SheetNotes &rows);

// A loader that has loaded the notes' workbook.
std::unique_ptr<ExcelProcessorService> loadedWorkbook(const SheetNotes &rows);

// The same, preprocessed with `config` (its sheet name set to "Sheet1").
std::unique_ptr<ExcelProcessorService> preprocessedWorkbook(
    const SheetNotes &rows, LoadTableConfig config = {});

// A column of the notes: a header note, then the data notes, one per row.
SheetNotes noteColumn(const std::string &header, const std::vector<std::string> &cells);

} // namespace plenwick::test
