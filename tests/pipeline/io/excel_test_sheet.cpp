/*
 * Turns short cell notes into the bytes of an xlsx workbook and hands them to the Excel loader at
 * the stage a test needs. A note becomes one cell element, the cells of a row are joined into the
 * sheet XML, and the package builder receives that together with the fixed styles. The workbook
 * functions build on one another: bytes first, then a loaded loader, then a preprocessed one.
 */
#include "excel_test_sheet.h"

#include "support/run_task.h"
#include "xlsx_test_package.h"

#include <stdexcept>

namespace plenwick::test {

namespace {

std::string columnLetters(size_t column)
{
    std::string letters;
    // Column letters have no zero digit, so one is taken off before each division. Column 26
    // starts with n = 27, puts down A, goes on with n = 1 and puts another A before it: AA. Column
    // 25 stops at Z.
    for (size_t n = column + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), char('A' + (n - 1) % 26));
    return letters;
}

std::string escaped(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string cellXml(const std::string &note, size_t row, size_t column)
{
    // The first colon ends the kind and style, so the content may hold colons: "t:a:b" is an
    // unstyled text a:b. A note without a colon, or starting with one, throws.
    const size_t colon = note.find(':');
    if (colon == std::string::npos || colon == 0)
        throw std::invalid_argument("bad cell note " + note);
    const char kind = note[0];
    const std::string style = note.substr(1, colon - 1);
    const std::string content = escaped(note.substr(colon + 1));
    std::string xml = "<c r=\"" + columnLetters(column) + std::to_string(row + 1) + "\"";
    if (!style.empty())
        xml += " s=\"" + style + "\"";
    switch (kind) {
    case 't':
        return xml + " t=\"inlineStr\"><is><t>" + content + "</t></is></c>";
    case 'n':
        return xml + "><v>" + content + "</v></c>";
    case 'b':
        return xml + " t=\"b\"><v>" + content + "</v></c>";
    case 'd':
        return xml + " t=\"d\"><v>" + content + "</v></c>";
    default:
        throw std::invalid_argument("bad cell note " + note);
    }
}

const char *const numberFormats
    = "<numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/>"
      "<numFmt numFmtId=\"165\" "
      "formatCode=\"[$-804]yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
      "<numFmt numFmtId=\"166\" formatCode=\"hh:mm:ss\"/>"
      "<numFmt numFmtId=\"167\" formatCode=\"yyyy-mm-dd hh:mm:ss\"/>"
      "<numFmt numFmtId=\"168\" formatCode=\"0.0;-0.0;0;&quot;pre &quot;@\"/>";
// A cell's style number is a position in this list, not a numFmtId, so inserting or moving an
// entry changes the meaning of existing notes.
const char *const cellFormats
    = "<xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"4\"/><xf numFmtId=\"165\"/>"
      "<xf numFmtId=\"166\"/><xf numFmtId=\"14\"/><xf numFmtId=\"167\"/><xf numFmtId=\"2\"/>"
      "<xf numFmtId=\"168\"/>";

} // namespace

QByteArray notedWorkbook(const SheetNotes &rows)
{
    TestWorkbook workbook;
    for (size_t r = 0; r < rows.size(); ++r) {
        std::string cells;
        for (size_t c = 0; c < rows[r].size(); ++c) {
            // An empty note still takes up its column, so the cells after it keep their
            // references. A row left without cells is not written, and later rows keep their
            // numbers.
            if (!rows[r][c].empty())
                cells += cellXml(rows[r][c], r, c);
        }
        if (!cells.empty())
            workbook.sheetData += "<row r=\"" + std::to_string(r + 1) + "\">" + cells + "</row>";
    }
    workbook.numberFormats = numberFormats;
    workbook.cellFormats = cellFormats;
    return buildWorkbook(workbook);
}

std::unique_ptr<ExcelProcessorService> loadedWorkbook(const SheetNotes &rows)
{
    auto loader
        = std::make_unique<ExcelProcessorService>(ByteStream::fromBytes(notedWorkbook(rows)));
    runTask(loader->load());
    return loader;
}

std::unique_ptr<ExcelProcessorService> preprocessedWorkbook(
    const SheetNotes &rows, LoadTableConfig config)
{
    auto loader = loadedWorkbook(rows);
    config.sheetName = QStringLiteral("Sheet1");
    loader->preprocess(config);
    return loader;
}

SheetNotes noteColumn(const std::string &header, const std::vector<std::string> &cells)
{
    SheetNotes rows { { header } };
    for (const std::string &cell : cells)
        rows.push_back({ cell });
    return rows;
}

} // namespace plenwick::test
