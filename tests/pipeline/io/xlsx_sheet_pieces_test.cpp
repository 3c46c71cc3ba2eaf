// A sheet or a shared strings part read in pieces on worker threads comes out as the same
// read on one thread: the same rows, cells, text pool and extent, the same shared strings, and
// the same error where there is one.
#include "pipeline/io/xlsx/xlsx_error.h"
#include "pipeline/io/xlsx/xlsx_sheet_pieces.h"
#include "pipeline/io/xlsx/xlsx_workbook.h"
#include "platform/parallel_ranges.h"
#include "xlsx_test_package.h"
#include "xlsx_test_writer.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>

namespace plenwick {
namespace xlsx_sheet_pieces_test {

// The root elements below bind this namespace either as the default or to a prefix, and both have
// to read alike.
const std::string mainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// The outcome of one read: a workbook, or else the text of the error, with the workbook left
// empty. The two counts tell how the read went about it, so a test can check that pieces were
// really used and not only that the results agree.
struct Read {
    std::optional<XlsxWorkbook> workbook;
    std::string error;
    size_t piecesMerged = 0;
    size_t partsReadAgain = 0;
};

Read readWith(const QByteArray &bytes, const XlsxLimits &limits, int threads, size_t pieceBytes)
{
    // Both overrides are named locals because they have to stay in force during the read; a
    // temporary would end on its own line. The counts are taken from the second one, so they are
    // copied into the result before it goes out of scope.
    const ParallelismOverride parallelism(threads);
    const XlsxPieceBytesOverride pieces(pieceBytes);
    Read read;
    // Only XlsxError becomes part of the result. Any other exception leaves this function and
    // fails the test.
    try {
        read.workbook = readXlsxWorkbook(bytes, limits);
    } catch (const XlsxError &error) {
        read.error = error.what();
    }
    read.piecesMerged = pieces.piecesMerged();
    read.partsReadAgain = pieces.partsReadAgain();
    return read;
}

// Every stored field of every sheet, the rows' places in the blocks included.
std::string dump(const XlsxWorkbook &workbook)
{
    // Payloads are printed as stored and not resolved to text. Two dumps are therefore equal only
    // if the same values sit in the same places, which together with equal text pools means equal
    // cells.
    std::ostringstream out;
    for (const XlsxSheet &sheet : workbook.sheets()) {
        out << sheet.name().toStdString() << ' ' << sheet.rowCount() << 'x' << sheet.columnCount()
            << '\n';
        for (const XlsxRow &row : sheet.rows()) {
            out << row.index << '@' << row.firstCell << ':';
            for (const XlsxStoredCell &cell : sheet.cells(row))
                out << ' ' << cell.column << '=' << cell.payload << '/' << cell.styleAndKind;
            out << '\n';
        }
    }
    return out.str();
}

// Joins row(i) for count values of i beginning at from: repeated(plain, 20, 40) covers 40 to 59.
// Splitting one run over two calls lets a case put something else in between.
std::string repeated(const std::function<std::string(int)> &row, int count, int from = 0)
{
    std::string text;
    for (int i = from; i < from + count; ++i)
        text += row(i);
    return text;
}

// The text goes in unescaped, so a case can pass a CDATA section or an escape such as _x000D_; a
// bare ampersand or angle bracket would break the XML. Without a reference the cell has no r
// attribute, and its column follows from the cells before it.
std::string inlineCell(const std::string &text, const std::string &reference = "")
{
    return "<c" + (reference.empty() ? "" : " r=\"" + reference + "\"") + " t=\"inlineStr\"><is><t>"
        + text + "</t></is></c>";
}

// A workbook whose sheet part is `sheet` whole.
QByteArray withSheetPart(std::string sheet, const std::string &sharedStrings = "")
{
    // Builds a normal package first and then swaps the sheet's content by part name. The caller's
    // text replaces everything, so the declaration, namespaces and closing tags are up to the
    // caller.
    test::TestWorkbook workbook;
    workbook.sharedStrings = sharedStrings;
    auto parts = test::workbookParts(workbook);
    for (auto &[name, content] : parts) {
        if (name == "xl/worksheets/sheet1.xml")
            content = std::move(sheet);
    }
    return test::zipParts(parts);
}

// Takes only what belongs inside sheetData and leaves the elements around it to the builder,
// unlike withSheetPart.
QByteArray withSheetData(const std::string &sheetData, const std::string &sharedStrings = "")
{
    test::TestWorkbook workbook;
    workbook.sheetData = sheetData;
    workbook.sharedStrings = sharedStrings;
    return test::buildWorkbook(workbook);
}

// A workbook with no rows whose shared strings part is `part` whole, so that every piece
// merged is one of the part's.
QByteArray withSharedStringsPart(std::string part)
{
    test::TestWorkbook workbook;
    // The loop replaces the part by name and does nothing if there is none, so the workbook is
    // given one item to begin with. That item is overwritten along with the rest of the part.
    workbook.sharedStrings = "<si/>";
    auto parts = test::workbookParts(workbook);
    for (auto &[name, content] : parts) {
        if (name == "xl/sharedStrings.xml")
            content = std::move(part);
    }
    return test::zipParts(parts);
}

// The way states what the multi-threaded read must report. InPieces needs more than one merged
// piece and no second read, Alone needs no merged piece at all, and ReadAgain needs exactly one
// part read again.
struct PieceCase {
    enum Way { InPieces, Alone, ReadAgain };

    std::string name;
    // A function and not the bytes themselves, so registering the cases builds no workbook; each
    // is built when its test runs.
    std::function<QByteArray()> bytes;
    Way way = InPieces; // Alone: as the head tells; ReadAgain: as a piece's end tells
};

void PrintTo(const PieceCase &c, std::ostream *out)
{
    *out << c.name;
}

// The sheet cases, each of which must read without error on one thread. They gather what a piece
// cannot know from its own text: row numbers, column positions, namespace bindings, the encoding,
// and texts already met elsewhere.
std::vector<PieceCase> pieceCases()
{
    return {
        { "NumberedRows",
            [] {
                // Four kinds of cell in each row, with a reference on each. The texts repeat every
                // five and every three rows, so equal texts turn up on both sides of a cut.
                return withSheetData(repeated(
                    [](int i) {
                        const std::string n = std::to_string(i + 1);
                        return "<row r=\"" + n + "\">"
                            + inlineCell("name" + std::to_string(i % 5), "A" + n) + "<c r=\"B" + n
                            + "\"><v>" + n + "</v></c><c r=\"C" + n + "\" t=\"b\"><v>"
                            + std::to_string(i % 2) + "</v></c><c r=\"D" + n + "\" t=\"str\"><v>f"
                            + std::to_string(i % 3) + "</v></c></row>";
                    },
                    60));
            } },
        { "RowsAndCellsWithoutNumbers",
            [] {
                // Nothing here says which row it is, so a row's number depends on the rows before
                // it, perhaps in an earlier piece. The reference F9 moves the cell to column F
                // while naming a row that is mostly not its own.
                const auto plain = [](int i) {
                    return "<row>" + inlineCell("t" + std::to_string(i % 4))
                        + "<c><v>1.5</v></c><c r=\"F9\"><v>" + std::to_string(i) + "</v></c>"
                        + (i % 7 == 0 ? "<c/>" : "") + "</row>" + (i % 9 == 0 ? "<row/>" : "");
                };
                // Row 2 and row 100 restart the numbering, so plain(0) lands in row 3 and
                // plain(40) in row 101. Pieces after such a row have to count on from it.
                return withSheetData("<row r=\"2\"><c><v>1</v></c></row>" + repeated(plain, 40)
                    + "<row r=\"100\">" + inlineCell("t1") + "</row>" + repeated(plain, 20, 40)
                    + "<row><c t=\"inlineStr\"/></row>");
            } },
        { "SharedAndInlineStrings",
            [] {
                // The texts alpha and gamma occur both as shared strings and inline, and the
                // shared gamma is joined from two runs. The pool must hold the same texts in the
                // same order whether or not the sheet was cut.
                return withSheetData(repeated(
                                         [](int i) {
                                             return "<row><c t=\"s\"><v>" + std::to_string(i % 3)
                                                 + "</v></c>"
                                                 + inlineCell(i % 2 ? "alpha" : "gamma")
                                                 + inlineCell("x_x000D_y") + "</row>";
                                         },
                                         30),
                    "<si><t>alpha</t></si><si><t>beta</t></si><si><r><t>ga</t></r><r><t>mma</t></"
                    "r></si>");
            } },
        { "MarkupThatLooksLikeARowEnd",
            [] {
                // Only the last tag, written with a space before its bracket, ends a row. The
                // others stand in a comment, a CDATA section or a processing instruction, or end
                // an arrow element. A cut at one of them would leave a piece that is not
                // well-formed.
                return withSheetData(repeated(
                    [](int i) {
                        return "<!-- </row> --><row>" + inlineCell("<![CDATA[a</row>b]]>")
                            + "<?note </row>?><c><!-- </row> --><v>" + std::to_string(i)
                            + "</v></c><arrow></arrow></row >";
                    },
                    25));
            } },
        { "PrefixedNamespace",
            [] {
                // The prefix is bound on the root element alone, so a piece that begins at a later
                // row has no declaration for it in its own text.
                return withSheetPart(
                    "<?xml version=\"1.0\" encoding=\"utf-8\"?><x:worksheet xmlns:x=\""
                    + mainNamespace + "\"><x:sheetData>"
                    + repeated(
                        [](int i) {
                            return "<x:row r=\"" + std::to_string(i + 1)
                                + "\"><x:c t=\"inlineStr\"><x:is><x:t>p" + std::to_string(i % 3)
                                + "</x:t></x:is></x:c><x:c><x:v>" + std::to_string(i)
                                + "</x:v></x:c></x:row>";
                        },
                        30)
                    + "</x:sheetData></x:worksheet>");
            } },
        { "ElementsAroundSheetData",
            [] {
                // The elements before and after sheetData must not get in the way: the sheet is
                // still expected to be read in pieces and not a second time.
                return withSheetPart("<worksheet xmlns=\"" + mainNamespace
                    + "\"><dimension ref=\"A1:B30\"/><cols><col min=\"1\" max=\"2\"/></cols>"
                      "<sheetData>"
                    + repeated(
                        [](int i) {
                            return "<row>" + inlineCell("e" + std::to_string(i % 4)) + "</row>";
                        },
                        30)
                    + "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"A1:B1\"/></mergeCells>"
                      "<pageMargins left=\"0.7\"/></worksheet>");
            } },
        { "RowAfterSheetData",
            [] {
                // The last row stands outside sheetData, after a long stretch without rows. Here
                // one part has to be read again, and the result must still match the single
                // thread's.
                return withSheetPart("<worksheet xmlns=\"" + mainNamespace + "\"><sheetData>"
                    + repeated(
                        [](int i) {
                            return "<row>" + inlineCell("r" + std::to_string(i % 4)) + "</row>";
                        },
                        30)
                    + "</sheetData><mergeCells>"
                    + repeated(
                        [](int i) {
                            return "<mergeCell ref=\"A" + std::to_string(i + 1) + ":B1\"/>";
                        },
                        30)
                    + "</mergeCells><row><c><v>7</v></c></row></worksheet>");
            },
            PieceCase::ReadAgain },
        { "ByteOrderMarkWithoutDeclaration",
            [] {
                // The three bytes are a UTF-8 byte order mark. With no declaration after it the
                // part is still UTF-8, so reading in pieces is expected.
                return withSheetPart("\xEF\xBB\xBF<worksheet xmlns=\"" + mainNamespace
                    + "\"><sheetData>"
                    + repeated(
                        [](int i) {
                            return "<row>" + inlineCell("m" + std::to_string(i % 2)) + "</row>";
                        },
                        30)
                    + "</sheetData></worksheet>");
            } },
        { "AnotherEncoding",
            [] {
                // The byte E9 is é in the declared encoding but does not form a valid UTF-8
                // sequence here. The encoding stands in the head of the part, so it is known
                // before any cut and no piece may be merged. The literal has to end right after
                // the escape, or digits in it would be taken as part of the number.
                return withSheetPart(
                    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><worksheet xmlns=\""
                    + mainNamespace + "\"><sheetData>"
                    + repeated(
                        [](int i) {
                            return "<row>" + inlineCell("caf\xE9" + std::to_string(i % 2))
                                + "</row>";
                        },
                        30)
                    + "</sheetData></worksheet>");
            },
            PieceCase::Alone },
        { "DateStyledCells",
            [] {
                // The styles are plain, date and date-time, at positions 0 to 2. Beside ordinary
                // serials the rows hold a negative one, an ISO date, a styled text and s="9",
                // which points past the three formats. Only agreement between the two reads is
                // asked for, not a particular value.
                test::TestWorkbook workbook;
                workbook.numberFormats
                    = "<numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd hh:mm\"/>";
                workbook.cellFormats
                    = "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>";
                workbook.sheetData = repeated(
                    [](int i) {
                        return "<row><c s=\"1\"><v>" + std::to_string(43000 + i)
                            + "</v></c><c s=\"2\"><v>43543.25</v></c><c s=\"2\"><v>-5</v></c>"
                              "<c t=\"d\"><v>2024-03-05T10:20:30</v></c><c s=\"9\"><v>3</v></c>"
                              "<c s=\"1\" t=\"inlineStr\"><is><t>d</t></is></c></row>";
                    },
                    30);
                return test::buildWorkbook(workbook);
            } },
        { "RowsOutOfOrderAndRepeated",
            [] {
                // Rows run down from 40 to 11 and each number comes twice, so both sorting and
                // duplicates may reach across a cut. Column A gets 2, then 3, then the text
                // "again" from the second row, whose cell has no reference.
                return withSheetData(repeated(
                    [](int i) {
                        const std::string n = std::to_string(40 - i);
                        return "<row r=\"" + n + "\"><c r=\"C" + n + "\"><v>1</v></c><c r=\"A" + n
                            + "\"><v>2</v></c><c r=\"A" + n + "\"><v>3</v></c></row><row r=\"" + n
                            + "\">" + inlineCell("again") + "</row>";
                    },
                    30));
            } },
        { "ColumnThatStopsSharing",
            [] {
                // Texts that seldom repeat: the column stops sharing after its first judgement,
                // while some still repeat within a piece.
                return withSheetData(repeated(
                    [](int i) {
                        // In the first column only i = 1, 301, 601 and so on repeat the text
                        // before, so u0 occurs twice and u2 once: 15 repeats in 4,500 rows. Each
                        // tenth row adds a long text in the second column, and since i is then a
                        // multiple of 10, i % 20 is 0 or 10 and only two such texts exist.
                        return "<row>"
                            + inlineCell("u" + std::to_string(i - (i % 300 == 1 ? 1 : 0)))
                            + (i % 10 ? ""
                                      : inlineCell(std::string(70, 'L') + std::to_string(i % 20)))
                            + "</row>";
                    },
                    4500));
            } },
        { "WrittenInlineStringsOnTwoSheets",
            [] {
                // Files from a real writer library, so the XML is not shaped by these tests.
                // "same" occurs on both sheets while each sheet's name occurs only on its own,
                // which tests a text pool that spans sheets. Column 2 stays empty, so the columns
                // have a gap.
                return test::writtenWorkbook(true, [](lxw_workbook *book) {
                    lxw_format *date = workbook_add_format(book);
                    format_set_num_format(date, "yyyy-mm-dd");
                    for (const char *name : { "First", "Second" }) {
                        lxw_worksheet *sheet = workbook_add_worksheet(book, name);
                        for (int row = 0; row < 40; ++row) {
                            worksheet_write_string(sheet, row, 0, row % 3 ? "same" : name, nullptr);
                            worksheet_write_number(sheet, row, 1, 40000 + row, date);
                            worksheet_write_string(
                                sheet, row, 3, std::to_string(row).c_str(), nullptr);
                        }
                    }
                });
            } },
        { "WrittenSharedStrings",
            [] {
                // Half steps give whole numbers on even rows and fractions on odd ones, so the
                // number column mixes 0, 0.5, 1 and so on. Column 1 is left out.
                return test::writtenWorkbook(false, [](lxw_workbook *book) {
                    lxw_worksheet *sheet = workbook_add_worksheet(book, "Shared");
                    for (int row = 0; row < 40; ++row) {
                        worksheet_write_string(sheet, row, 0, row % 2 ? "odd" : "even", nullptr);
                        worksheet_write_number(sheet, row, 2, row * 0.5, nullptr);
                    }
                });
            } },
    };
}

// The parameter pairs a case with a piece size. The sheet cases and the shared string cases both
// run through this one fixture.
class XlsxSheetPieceCases : public testing::TestWithParam<std::tuple<PieceCase, size_t>> {};

TEST_P(XlsxSheetPieceCases, ReadAsOnOneThread)
{
    const auto &[c, pieceBytes] = GetParam();
    const QByteArray bytes = c.bytes();
    // The single-threaded read is the yardstick. It gets the same small piece size, so the thread
    // count is the only difference between the two reads.
    const Read alone = readWith(bytes, {}, 1, pieceBytes);
    ASSERT_TRUE(alone.workbook) << alone.error;
    const Read pieced = readWith(bytes, {}, 4, pieceBytes);
    ASSERT_TRUE(pieced.workbook) << pieced.error;
    EXPECT_EQ(alone.piecesMerged, 0u);
    // Pieces read again may or may not have been merged before the one that failed.
    if (c.way == PieceCase::Alone) {
        EXPECT_EQ(pieced.piecesMerged, 0u);
    } else if (c.way == PieceCase::InPieces) {
        // More than one, because a single merged piece would not show that anything was joined.
        EXPECT_GT(pieced.piecesMerged, 1u);
    }
    EXPECT_EQ(pieced.partsReadAgain, c.way == PieceCase::ReadAgain ? 1u : 0u);
    // The pools are compared as well because the dump shows only raw payloads. For the shared
    // string cases the sheet has no rows, so the dump has no cells to tell apart.
    EXPECT_EQ(pieced.workbook->texts(), alone.workbook->texts());
    EXPECT_EQ(dump(*pieced.workbook), dump(*alone.workbook));
}

// Each case runs with a piece size of 1 and of 300 bytes, so the cuts fall in different places.
INSTANTIATE_TEST_SUITE_P(XlsxSheetPieces, XlsxSheetPieceCases,
    testing::Combine(testing::ValuesIn(pieceCases()), testing::Values(size_t(1), size_t(300))),
    [](const testing::TestParamInfo<std::tuple<PieceCase, size_t>> &info) {
        // The case names are already letters only, so adding the size is enough: NumberedRows_1
        // and NumberedRows_300.
        return std::get<0>(info.param).name + "_" + std::to_string(std::get<1>(info.param));
    });

// A fault is either a piece of XML put among good ones, a limit too small for the good ones, or an
// ending that is cut short. In the last two the fault text is empty. The members are filled by
// position, so a case that sets a later one has to spell out those before it.
struct FaultCase {
    std::string name;
    std::string fault; // a row near the end of many good ones
    std::string message; // a part of the error's text
    XlsxLimits limits;
    // The default closes a worksheet, so the shared string cases have to give their own ending.
    std::string after = "</sheetData></worksheet>";
    enum Part { Sheet, SharedStrings } part = Sheet; // the part the fault is in
};

void PrintTo(const FaultCase &c, std::ostream *out)
{
    *out << c.name;
}

// Starts from the default limits and changes only what the function sets, so a case can tighten
// one limit in a single expression and leave the others out of play.
XlsxLimits limited(const std::function<void(XlsxLimits &)> &change)
{
    XlsxLimits limits;
    change(limits);
    return limits;
}

// Rows numbered from + 1 onwards with two cells each. The 150 rows before a fault therefore hold
// 300 cells, and the five after it, numbered 1001 to 1005, ten more, which is what carries the
// sheet past a cellCount of 300.
std::string goodRows(int from, int count)
{
    return repeated(
        [](int i) {
            return "<row r=\"" + std::to_string(i + 1) + "\">"
                + inlineCell("g" + std::to_string(i % 3)) + "<c><v>" + std::to_string(i)
                + "</v></c></row>";
        },
        count, from);
}

QByteArray faultyWorkbook(const FaultCase &c)
{
    // Good rows follow the fault as well, so it lies inside the sheet and not at its end. There is
    // a single shared string, so index 0 is valid and the index 1 of SharedStringIndex is the
    // first that is not.
    return withSheetPart("<worksheet xmlns=\"" + mainNamespace + "\"><sheetData>" + goodRows(0, 150)
            + c.fault + goodRows(1000, 5) + c.after,
        "<si><t>one</t></si>");
}

// A shared strings part of many good items, the fault (`fault`) near its end.
QByteArray faultyItems(const FaultCase &c)
{
    // Ten different texts take turns, so the good items repeat each other as the rows of a sheet
    // do.
    const auto good = [](int i) { return "<si><t>g" + std::to_string(i % 10) + "</t></si>"; };
    return withSharedStringsPart("<sst xmlns=\"" + mainNamespace + "\">" + repeated(good, 150)
        + c.fault + repeated(good, 5) + c.after);
}

class XlsxSheetPieceFaults : public testing::TestWithParam<std::tuple<FaultCase, size_t>> {};

TEST_P(XlsxSheetPieceFaults, FailAsOnOneThread)
{
    const auto &[c, pieceBytes] = GetParam();
    const QByteArray bytes = c.part == FaultCase::Sheet ? faultyWorkbook(c) : faultyItems(c);
    const Read alone = readWith(bytes, c.limits, 1, pieceBytes);
    // The single-threaded read has to fail, and with the message the case names, before the
    // comparison means anything. Otherwise two reads failing for some unrelated reason would pass
    // as equal.
    ASSERT_FALSE(alone.workbook);
    ASSERT_NE(alone.error.find(c.message), std::string::npos) << alone.error;
    const Read pieced = readWith(bytes, c.limits, 4, pieceBytes);
    EXPECT_FALSE(pieced.workbook);
    // The whole text is compared, not just the part the case names, so any detail in the message
    // must agree too.
    EXPECT_EQ(pieced.error, alone.error);
    EXPECT_EQ(pieced.partsReadAgain, 1u);
}

// TheFirstOfTwoFaults passes 200 cells in row 101, long before the broken row 151, so the cell
// error must win even if another piece meets the broken XML first. In NestedTooDeeply the b
// element is the eighth level, counting from worksheet, while good rows reach only six of the
// seven allowed. XFE is one column past XFD, and 16,385 cells are one more than a row has columns.
// For TooMuchText, 150 texts at two units and one each make 450, past 400. CutOffAtTheEnd leaves
// worksheet open.
INSTANTIATE_TEST_SUITE_P(XlsxSheetPieces, XlsxSheetPieceFaults,
    testing::Combine(
        testing::Values(
            FaultCase { "BrokenXml", "<row r=\"151\"><c><v>1</v></row>", "mismatched tag" },
            FaultCase { "SharedStringIndex", "<row r=\"151\"><c t=\"s\"><v>1</v></c></row>",
                "shared string index" },
            FaultCase { "TooManyCells", "", "too many cells",
                limited([](XlsxLimits &limits) { limits.cellCount = 300; }) },
            FaultCase { "TooMuchText", "", "too much text",
                limited([](XlsxLimits &limits) { limits.textUnits = 400; }) },
            FaultCase {
                "RowNumberOutOfRange", "<row r=\"1048577\"><c><v>1</v></c></row>", "row number" },
            FaultCase { "UnnumberedRowPastTheLast",
                "<row r=\"1048576\"><c><v>1</v></c></row><row><c><v>2</v></c></row>",
                "row number" },
            FaultCase { "CellReferenceOutOfRange", "<row><c r=\"XFE1\"><v>1</v></c></row>",
                "cell reference" },
            FaultCase { "NestedTooDeeply",
                "<row><c t=\"inlineStr\"><is><r><rPr><b/></rPr><t>x</t></r></is></c></row>",
                "nested too deeply", limited([](XlsxLimits &limits) { limits.xmlDepth = 7; }) },
            FaultCase { "CellTextTooLong", "<row>" + inlineCell(std::string(50, 'w')) + "</row>",
                "too much text in",
                limited([](XlsxLimits &limits) { limits.cellTextBytes = 40; }) },
            FaultCase { "RowWithTooManyCells",
                "<row>" + repeated([](int) { return "<c r=\"A1\"><v>1</v></c>"; }, 16'385)
                    + "</row>",
                "too many cells in" },
            FaultCase { "TheFirstOfTwoFaults", "<row r=\"151\"><c><v>1</v></row>", "too many cells",
                limited([](XlsxLimits &limits) { limits.cellCount = 200; }) },
            FaultCase { "UnpackedTooLarge", "", "too large when unpacked",
                limited([](XlsxLimits &limits) { limits.totalUncompressedBytes = 8000; }) },
            FaultCase { "CutOffAtTheEnd", "", "no element found", {}, "</sheetData>" }),
        testing::Values(size_t(1), size_t(500))),
    [](const testing::TestParamInfo<std::tuple<FaultCase, size_t>> &info) {
        return std::get<0>(info.param).name + "_" + std::to_string(std::get<1>(info.param));
    });

// Wraps the items in a declared UTF-8 part whose count attribute matches the number written. Cases
// that need another root, prefix or encoding call withSharedStringsPart themselves.
QByteArray withItems(const std::function<std::string(int)> &item, int count = 40)
{
    return withSharedStringsPart("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                                 "<sst xmlns=\""
        + mainNamespace + "\" count=\"" + std::to_string(count) + "\">" + repeated(item, count)
        + "</sst>");
}

// The counterpart of pieceCases() for shared strings, where cuts fall at the ends of items instead
// of rows.
std::vector<PieceCase> sharedStringCases()
{
    return {
        { "PlainItems",
            [] {
                return withItems(
                    [](int i) { return "<si><t>item " + std::to_string(i) + "</t></si>"; });
            } },
        { "RichAndPhoneticRuns",
            [] {
                // Each item's text is spread over two runs and followed by a phonetic run whose
                // text does not belong to it, so item 3 reads "ri ch3".
                return withItems([](int i) {
                    return "<si><r><rPr><b/></rPr><t>ri</t></r><r><t xml:space=\"preserve\"> ch"
                        + std::to_string(i)
                        + "</t></r><rPh sb=\"0\" eb=\"1\"><t>ru</t></rPh><phoneticPr "
                          "fontId=\"1\"/></si>";
                });
            } },
        { "Escapes",
            [] {
                // Two escapes stand back to back, so the underscore closing one is followed at
                // once by the underscore opening the next: a_x0041__x000D_b stands for a, A, a
                // carriage return and b.
                return withItems([](int i) {
                    return "<si><t>a_x0041__x000D_b" + std::to_string(i) + "_x00e9_&amp;</t></si>";
                });
            } },
        { "EmptyItems",
            [] {
                // Three spellings of an empty item take turns. Each must keep its place, because
                // cells refer to items by position and a lost one would shift those after it.
                return withItems([](int i) {
                    return i % 3 == 0 ? "<si/>" : i % 3 == 1 ? "<si></si>" : "<si><t/></si>";
                });
            } },
        { "MarkupThatLooksLikeAnItemEnd",
            [] {
                // As with rows, the end tag of an item also appears in a comment, a CDATA section
                // and a processing instruction, and the real one has a space before its bracket.
                return withItems([](int i) {
                    return "<!-- </si> --><si><t><![CDATA[a</si>b]]>" + std::to_string(i)
                        + "</t><?note </si>?></si >";
                });
            } },
        { "PrefixedNamespace",
            [] {
                // The prefix is again bound on the root only, and an element that is not an item
                // follows the last one, so the final piece holds more than items.
                return withSharedStringsPart("<x:sst xmlns:x=\"" + mainNamespace + "\">"
                    + repeated(
                        [](int i) { return "<x:si><x:t>p" + std::to_string(i) + "</x:t></x:si>"; },
                        40)
                    + "<x:extLst><x:ext/></x:extLst></x:sst>");
            } },
        { "ItemsOneLevelDown",
            [] {
                // The items sit inside a group element and not directly under the root. Such a
                // part is expected to be read whole, with no piece merged.
                return withSharedStringsPart("<sst xmlns=\"" + mainNamespace + "\"><group>"
                    + repeated(
                        [](int i) { return "<si><t>d" + std::to_string(i) + "</t></si>"; }, 40)
                    + "</group></sst>");
            },
            PieceCase::Alone },
        { "AnotherEncoding",
            [] {
                return withSharedStringsPart(
                    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><sst xmlns=\"" + mainNamespace
                    + "\">"
                    + repeated(
                        [](int i) { return "<si><t>caf\xE9" + std::to_string(i) + "</t></si>"; },
                        40)
                    + "</sst>");
            },
            PieceCase::Alone },
    };
}

// Runs the shared string cases through the same test as the sheets. PrefixedNamespace and
// AnotherEncoding occur in both lists, and the separate suite prefix keeps their full names apart.
INSTANTIATE_TEST_SUITE_P(XlsxSharedStringPieces, XlsxSheetPieceCases,
    testing::Combine(
        testing::ValuesIn(sharedStringCases()), testing::Values(size_t(1), size_t(200))),
    [](const testing::TestParamInfo<std::tuple<PieceCase, size_t>> &info) {
        return std::get<0>(info.param).name + "_" + std::to_string(std::get<1>(info.param));
    });

// The faults of the sheet that have a counterpart among shared strings. In NestedTooDeeply the b
// element is the fifth level, counting from sst, while good items reach three of the four allowed.
// SharedStringTooLong has 50 bytes against a limit of 40. CutOffAtTheEnd has an empty ending, so
// sst is left open.
INSTANTIATE_TEST_SUITE_P(XlsxSharedStringPieces, XlsxSheetPieceFaults,
    testing::Combine(
        testing::Values(FaultCase { "BrokenXml", "<si><t>x</si>", "mismatched tag", {}, "</sst>",
                            FaultCase::SharedStrings },
            FaultCase { "TooMuchText", "", "too much text",
                limited([](XlsxLimits &limits) { limits.textUnits = 400; }), "</sst>",
                FaultCase::SharedStrings },
            FaultCase { "SharedStringTooLong", "<si><t>" + std::string(50, 'w') + "</t></si>",
                "A shared string holds too much text",
                limited([](XlsxLimits &limits) { limits.cellTextBytes = 40; }), "</sst>",
                FaultCase::SharedStrings },
            FaultCase { "NestedTooDeeply", "<si><r><rPr><b/></rPr><t>x</t></r></si>",
                "nested too deeply", limited([](XlsxLimits &limits) { limits.xmlDepth = 4; }),
                "</sst>", FaultCase::SharedStrings },
            FaultCase {
                "CutOffAtTheEnd", "", "no element found", {}, "", FaultCase::SharedStrings }),
        testing::Values(size_t(1), size_t(500))),
    [](const testing::TestParamInfo<std::tuple<FaultCase, size_t>> &info) {
        return std::get<0>(info.param).name + "_" + std::to_string(std::get<1>(info.param));
    });

} // namespace xlsx_sheet_pieces_test
} // namespace plenwick
