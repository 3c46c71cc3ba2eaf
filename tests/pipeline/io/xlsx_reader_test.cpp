/*
 * Reads small workbooks built in memory and checks what readXlsxWorkbook makes of them. The
 * table-driven half wraps a fragment of sheet XML in a TestWorkbook, reads one cell back and
 * compares it with an expected XlsxCell as printed text, so a failure shows both cells field by
 * field. The separate tests cover what one cell cannot show: styles, extent, row and sheet order,
 * reading on another thread, and cells that outlive their workbook. The last test reads a sound
 * and a broken workbook and looks at the progress each leaves behind. Expected rows and columns
 * are zero-based, although the XML counts rows from one.
 */
#include "pipeline/io/xlsx/xlsx_error.h"
#include "pipeline/io/xlsx/xlsx_workbook.h"
#include "platform/civil_date.h"
#include "xlsx_test_package.h"

#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace plenwick {
namespace {

using test::buildWorkbook;
using test::TestWorkbook;

// Gives a civil date and time as microseconds on the day count of daysFromCivil, with no time zone
// applied. For 10:20:30 and 250,000 microseconds, the part after the day is 36,000 + 1,200 + 30 =
// 37,230 seconds, times 1,000,000, plus 250,000.
int64_t wall(int64_t year, int month, int day, int hour = 0, int minute = 0, int second = 0,
    int microsecond = 0)
{
    return (daysFromCivil(year, month, day) * 86'400 + hour * 3600 + minute * 60 + second)
        * 1'000'000
        + microsecond;
}

// An expected text cell. A null code, the default, leaves the cell without a style; any other
// code, even an empty one, gives it one. The id 0 and the kind None are fillers, since shown()
// prints only the code of a style.
XlsxCell text(QString value, QString code = {})
{
    XlsxCell cell;
    cell.kind = XlsxCellKind::Text;
    cell.text = std::move(value);
    if (!code.isNull())
        cell.style = XlsxStyle { 0, code, XlsxDateKind::None };
    return cell;
}

// An expected cell of a kind other than text. The integer argument goes where the kind needs it:
// into integer, into boolean as zero or nonzero, or into microseconds for dates, times and
// date-times. The number counts only for Double, which is why those cases pass a 0 first, as in
// of(K::Double, 0, 3.0). Fields not chosen keep their defaults.
XlsxCell of(XlsxCellKind kind, int64_t integer, double number = 0, QString code = {})
{
    XlsxCell cell;
    cell.kind = kind;
    if (kind == XlsxCellKind::Integer)
        cell.integer = integer;
    else if (kind == XlsxCellKind::Boolean)
        cell.boolean = integer != 0;
    else if (kind == XlsxCellKind::Double)
        cell.number = number;
    else
        cell.microseconds = integer;
    if (!code.isNull())
        cell.style = XlsxStyle { 0, code, XlsxDateKind::None };
    return cell;
}

// What a case compares: value and number-format code (the style's other fields have their
// own tests).
std::string shown(const XlsxCell &cell)
{
    // Prints each value field whatever the kind, so a reader that also filled a field of another
    // kind would fail the comparison. std::to_string gives a double six decimals: 0.1 prints as
    // 0.100000, and a smaller difference would pass unseen. A cell without a style prints (none),
    // which tells it apart from a style with an empty code.
    return std::to_string(int(cell.kind)) + " text=" + cell.text.toStdString() + " integer="
        + std::to_string(cell.integer) + " number=" + std::to_string(cell.number) + " boolean="
        + std::to_string(cell.boolean) + " microseconds=" + std::to_string(cell.microseconds)
        + " code=" + (cell.style ? cell.style->numberFormatCode.toStdString() : "(none)");
}

// One entry of the table below, filled by position, so the order of the members matters. Row and
// column are zero-based: B1 is row 0, column 1.
struct CellCase {
    std::string name;
    TestWorkbook workbook;
    int row;
    int column;
    XlsxCell expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name; without
// it, the object's bytes would be dumped instead.
void PrintTo(const CellCase &c, std::ostream *out)
{
    *out << c.name;
}

class XlsxCellCases : public testing::TestWithParam<CellCase> {};

TEST_P(XlsxCellCases, ReadsTheCell)
{
    const XlsxWorkbook workbook = readXlsxWorkbook(buildWorkbook(GetParam().workbook));
    // Stops the test on a wrong count, because the next line indexes sheet 0.
    ASSERT_EQ(workbook.sheets().size(), 1u);
    const XlsxCell cell = workbook.sheets()[0].cellAt(GetParam().row, GetParam().column);
    EXPECT_EQ(shown(cell), shown(GetParam().expected));
}

// A cell's s attribute picks an entry by position, counted from zero: s="4" is the fifth, id 164.
// Inserting or reordering entries would change what the cases below mean, and the positions
// StylesCarryIdCodeAndKind checks.
const std::string dateStyles = "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"20\"/>"
                               "<xf numFmtId=\"22\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
                               "<xf numFmtId=\"166\"/><xf numFmtId=\"4\"/>";
// Only ids 164 to 166 get a code here. Ids 4, 14, 20 and 22 have no entry, so the reader has to
// supply their codes itself, such as m/d/yyyy for 14. The quotes in the second code are escaped
// because they stand inside an XML attribute.
const std::string customCodes = "<numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/>"
                                "<numFmt numFmtId=\"165\" formatCode=\"0.0 &quot;d&quot;\"/>"
                                "<numFmt numFmtId=\"166\" formatCode=\"[h]:mm\"/>";

// Cells in this sheet data may use s values from 0 to 7, the positions in dateStyles.
TestWorkbook styled(std::string sheetData)
{
    TestWorkbook workbook;
    workbook.sheetData = std::move(sheetData);
    workbook.numberFormats = customCodes;
    workbook.cellFormats = dateStyles;
    return workbook;
}

// The number formats keep their TestWorkbook defaults, and the cases built this way expect a cell
// without a style. A cell refers to the shared strings by position from zero, so the value 1 picks
// the second si element.
TestWorkbook plain(std::string sheetData, std::string sharedStrings = {})
{
    TestWorkbook workbook;
    workbook.sheetData = std::move(sheetData);
    workbook.sharedStrings = std::move(sharedStrings);
    return workbook;
}

// Takes the workbook by value and returns the changed copy, so it can wrap styled() inside a table
// entry. Serial 0 is then 1904-01-01, and a day's serial is 1,462 lower than without the flag:
// 2019-03-19 is 42081 here and 43543 there.
TestWorkbook in1904(TestWorkbook workbook)
{
    workbook.date1904 = true;
    return workbook;
}

TestWorkbook absolute(TestWorkbook workbook)
{
    workbook.absoluteTargets = true;
    return workbook;
}

using K = XlsxCellKind;

// Serials count days, with the time as the fraction: 43543.4309375 is 2019-03-19 plus 0.4309375 ×
// 86,400 = 37,233 seconds, or 10:20:33. The style decides what is kept, so 43543.75 under a
// date-only format gives midnight, while 1.5 under [h]:mm stays 36 hours and does not wrap after a
// day. The spelling of a plain number decides its kind: 3.0 and 1E3 are doubles although their
// values are whole. A cell without a reference follows the one before it, so the cell after E1 is
// F1, column 5.
INSTANTIATE_TEST_SUITE_P(XlsxReader, XlsxCellCases,
    testing::Values(CellCase { "integer", plain("<row r=\"1\"><c r=\"A1\"><v>42</v></c></row>"), 0,
                        0, of(K::Integer, 42) },
        CellCase { "negative integer", plain("<row r=\"1\"><c r=\"A1\"><v>-7</v></c></row>"), 0, 0,
            of(K::Integer, -7) },
        CellCase { "double from a point", plain("<row r=\"1\"><c r=\"A1\"><v>3.0</v></c></row>"), 0,
            0, of(K::Double, 0, 3.0) },
        CellCase { "double from an exponent",
            plain("<row r=\"1\"><c r=\"A1\"><v>1E3</v></c></row>"), 0, 0,
            of(K::Double, 0, 1000.0) },
        CellCase { "integer beyond 64 bits is a double",
            plain("<row r=\"1\"><c r=\"A1\"><v>123456789012345678901</v></c></row>"), 0, 0,
            of(K::Double, 0, 123456789012345678901.0) },
        CellCase { "explicit n type",
            plain("<row r=\"1\"><c r=\"A1\" t=\"n\"><v>0.1</v></c></row>"), 0, 0,
            of(K::Double, 0, 0.1) },
        CellCase { "shared string",
            plain("<row r=\"1\"><c r=\"B1\" t=\"s\"><v>1</v></c></row>",
                "<si><t>zero</t></si><si><t>one</t></si>"),
            0, 1, text(u"one"_s) },
        CellCase { "rich text runs without phonetic runs",
            plain("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>",
                "<si><r><rPr><b/></rPr><t>Bold</t></r><r><t xml:space=\"preserve\"> "
                "and plain</t></r><rPh sb=\"0\" eb=\"1\"><t>ボ</t></rPh>"
                "<phoneticPr fontId=\"1\"/></si>"),
            0, 0, text(u"Bold and plain"_s) },
        CellCase { "escaped characters",
            plain("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>",
                "<si><t>a_x000D__x000A_b_x005F_x0041_ _xZZZZ_</t></si>"),
            0, 0, text(u"a\r\nb_x0041_ _xZZZZ_"_s) },
        CellCase { "inline string",
            plain("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>hi</t></is></c></row>"), 0, 0,
            text(u"hi"_s) },
        CellCase { "inline rich text",
            plain("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><t>a</t></r><r><t>b"
                  "</t></r><rPh><t>x</t></rPh></is></c></row>"),
            0, 0, text(u"ab"_s) },
        CellCase { "formula string",
            plain("<row r=\"1\"><c r=\"A1\" t=\"str\"><f>A2&amp;\"x\"</f><v>yx</v></c>"
                  "</row>"),
            0, 0, text(u"yx"_s) },
        CellCase { "formula number", plain("<row r=\"1\"><c r=\"A1\"><f>1+1</f><v>2</v></c></row>"),
            0, 0, of(K::Integer, 2) },
        CellCase { "boolean true", plain("<row r=\"1\"><c r=\"A1\" t=\"b\"><v>1</v></c></row>"), 0,
            0, of(K::Boolean, 1) },
        CellCase { "boolean false", plain("<row r=\"1\"><c r=\"A1\" t=\"b\"><v>0</v></c></row>"), 0,
            0, of(K::Boolean, 0) },
        CellCase { "error as text", plain("<row r=\"1\"><c r=\"A1\" t=\"e\"><v>#N/A</v></c></row>"),
            0, 0, text(u"#N/A"_s) },
        CellCase { "ISO date",
            plain("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2024-03-05</v></c></row>"), 0, 0,
            of(K::Date, wall(2024, 3, 5)) },
        CellCase { "ISO date-time",
            plain("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2024-03-05T10:20:30.25</v></c>"
                  "</row>"),
            0, 0, of(K::DateTime, wall(2024, 3, 5, 10, 20, 30, 250'000)) },
        CellCase { "ISO date-time with zone",
            plain("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2024-03-05T10:20:30Z</v></c></row>"), 0, 0,
            of(K::DateTime, wall(2024, 3, 5, 10, 20, 30)) },
        CellCase { "ISO time", plain("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>09:30:00</v></c></row>"),
            0, 0, of(K::Time, int64_t(9.5 * 3600) * 1'000'000) },
        CellCase { "bad ISO date stays text",
            plain("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2024-02-30</v></c></row>"), 0, 0,
            text(u"2024-02-30"_s) },
        CellCase { "cells without r follow each other",
            plain("<row r=\"1\"><c><v>1</v></c><c><v>2</v></c><c r=\"E1\"><v>5</v></c>"
                  "<c><v>6</v></c></row>"),
            0, 5, of(K::Integer, 6) },
        CellCase { "first cell without r is in column A",
            plain("<row r=\"1\"><c><v>1</v></c><c><v>2</v></c></row>"), 0, 1, of(K::Integer, 2) },
        CellCase { "lower-case and empty references",
            plain("<row r=\"1\"><c r=\"c1\"><v>3</v></c><c r=\"\"><v>4</v></c></row>"), 0, 3,
            of(K::Integer, 4) },
        CellCase { "rows without r follow each other",
            plain("<row r=\"3\"><c><v>3</v></c></row><row><c><v>4</v></c></row>"), 3, 0,
            of(K::Integer, 4) },
        CellCase { "built-in date id",
            styled("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>43543</v></c></row>"), 0, 0,
            of(K::Date, wall(2019, 3, 19), 0, u"m/d/yyyy"_s) },
        CellCase { "built-in date id drops the time of day",
            styled("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>43543.75</v></c></row>"), 0, 0,
            of(K::Date, wall(2019, 3, 19), 0, u"m/d/yyyy"_s) },
        CellCase { "built-in time id",
            styled("<row r=\"1\"><c r=\"A1\" s=\"2\"><v>0.5</v></c></row>"), 0, 0,
            of(K::Time, int64_t(12) * 3'600'000'000, 0, u"h:mm"_s) },
        CellCase { "built-in date-time id",
            styled("<row r=\"1\"><c r=\"A1\" s=\"3\"><v>43543.4309375</v></c></row>"), 0, 0,
            of(K::DateTime, wall(2019, 3, 19, 10, 20, 33), 0, u"m/d/yyyy h:mm"_s) },
        CellCase { "custom date code",
            styled("<row r=\"1\"><c r=\"A1\" s=\"4\"><v>45356</v></c></row>"), 0, 0,
            of(K::Date, wall(2024, 3, 5), 0, u"yyyy-mm-dd"_s) },
        CellCase { "quoted date letters make no date",
            styled("<row r=\"1\"><c r=\"A1\" s=\"5\"><v>2.5</v></c></row>"), 0, 0,
            of(K::Double, 0, 2.5, u"0.0 \"d\""_s) },
        CellCase { "elapsed hours are a time past a day",
            styled("<row r=\"1\"><c r=\"A1\" s=\"6\"><v>1.5</v></c></row>"), 0, 0,
            of(K::Time, int64_t(36) * 3'600'000'000, 0, u"[h]:mm"_s) },
        CellCase { "number format code of a plain number",
            styled("<row r=\"1\"><c r=\"A1\" s=\"7\"><v>1234.5</v></c></row>"), 0, 0,
            of(K::Double, 0, 1234.5, u"#,##0.00"_s) },
        CellCase { "general style", styled("<row r=\"1\"><c r=\"A1\" s=\"0\"><v>7</v></c></row>"),
            0, 0, of(K::Integer, 7, 0, u"General"_s) },
        CellCase { "text keeps its style",
            styled("<row r=\"1\"><c r=\"A1\" s=\"4\" t=\"inlineStr\"><is><t>x</t></is></c>"
                   "</row>"),
            0, 0, text(u"x"_s, u"yyyy-mm-dd"_s) },
        CellCase { "date1904",
            in1904(styled("<row r=\"1\"><c r=\"A1\" s=\"4\"><v>0</v></c></row>")), 0, 0,
            of(K::Date, wall(1904, 1, 1), 0, u"yyyy-mm-dd"_s) },
        CellCase { "date1904 later day",
            in1904(styled("<row r=\"1\"><c r=\"A1\" s=\"4\"><v>42081</v></c></row>")), 0, 0,
            of(K::Date, wall(2019, 3, 19), 0, u"yyyy-mm-dd"_s) },
        CellCase { "absolute relationship targets",
            absolute(plain(
                "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", "<si><t>found</t></si>")),
            0, 0, text(u"found"_s) },
        CellCase { "empty value is no value", plain("<row r=\"1\"><c r=\"A1\"><v></v></c></row>"),
            0, 0, XlsxCell {} },
        CellCase { "later duplicate wins",
            plain("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"A1\"><v>2</v></c></row>"), 0, 0,
            of(K::Integer, 2) }),
    [](const testing::TestParamInfo<CellCase> &info) {
        // GoogleTest allows only letters, digits and underscores in these names, so "ISO
        // date-time" runs as ISO_date_time. The results must stay distinct, so two cases may not
        // differ in punctuation alone.
        std::string name = info.param.name;
        // The cast matters because std::isalnum is undefined for negative values, which a plain
        // char can hold.
        for (char &c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(XlsxReader, StylesCarryIdCodeAndKind)
{
    // The sheet has no cells, so the styles must come out whether or not a cell uses them.
    const XlsxWorkbook workbook = readXlsxWorkbook(buildWorkbook(styled("")));
    ASSERT_EQ(workbook.styles().size(), 8u);
    // The positions are those of dateStyles. Entries 1 and 3 show codes the reader supplied, 4 and
    // 6 codes taken from customCodes.
    EXPECT_EQ(workbook.styles()[1], (XlsxStyle { 14, u"m/d/yyyy"_s, XlsxDateKind::Date }));
    EXPECT_EQ(workbook.styles()[3], (XlsxStyle { 22, u"m/d/yyyy h:mm"_s, XlsxDateKind::DateTime }));
    EXPECT_EQ(workbook.styles()[4], (XlsxStyle { 164, u"yyyy-mm-dd"_s, XlsxDateKind::Date }));
    EXPECT_EQ(workbook.styles()[6], (XlsxStyle { 166, u"[h]:mm"_s, XlsxDateKind::Time }));
}

TEST(XlsxReader, ExtentCountsOnlyCellsWithValues)
{
    // A styled empty cell at the far corner and an empty row widen nothing.
    const XlsxWorkbook workbook = readXlsxWorkbook(
        buildWorkbook(styled("<row r=\"2\"><c r=\"C2\"><v>1</v></c><c r=\"D2\" s=\"1\"/></row>"
                             "<row r=\"9\" ht=\"20\" customHeight=\"1\"/>"
                             "<row r=\"1048576\"><c r=\"XFD1048576\" s=\"1\"/></row>")));
    const XlsxSheet &sheet = workbook.sheets()[0];
    // Each extent is the last used index plus one: C2 is row 1, column 2, which gives 2 rows and 3
    // columns. The empty first row counts here, while rows() lists only the single row that holds
    // a value.
    EXPECT_EQ(sheet.rowCount(), 2);
    EXPECT_EQ(sheet.columnCount(), 3);
    EXPECT_EQ(sheet.rows().size(), 1u);
    EXPECT_EQ(sheet.storedCellCount(), 1u);
    // A position that holds nothing can still be asked for and gives a cell without a value.
    EXPECT_FALSE(sheet.cellAt(0, 0).hasValue());
    EXPECT_EQ(sheet.cellAt(1, 2).integer, 1);
}

TEST(XlsxReader, RowsAndCellsOutOfOrderAreSorted)
{
    // Row 3 comes before row 1 and B3 before A3, so an order taken straight from the XML would
    // fail below.
    const XlsxWorkbook workbook = readXlsxWorkbook(
        buildWorkbook(plain("<row r=\"3\"><c r=\"B3\"><v>32</v></c><c r=\"A3\"><v>31</v></c>"
                            "</row><row r=\"1\"><c r=\"A1\"><v>11</v></c></row>")));
    const XlsxSheet &sheet = workbook.sheets()[0];
    ASSERT_EQ(sheet.rows().size(), 2u);
    EXPECT_EQ(sheet.rows()[0].index, 0u);
    EXPECT_EQ(sheet.rows()[1].index, 2u);
    // The cells of a row come in a stored form, which cell() turns into a full XlsxCell. A3 holds
    // 31 and B3 holds 32, so the values tell which column came first.
    const auto third = sheet.cells(sheet.rows()[1]);
    ASSERT_EQ(third.size(), 2u);
    EXPECT_EQ(sheet.cell(third[0]).integer, 31);
    EXPECT_EQ(sheet.cell(third[1]).integer, 32);
    EXPECT_EQ(sheet.rowCount(), 3);
    EXPECT_EQ(sheet.columnCount(), 2);
}

TEST(XlsxReader, RowsStayWholeAcrossStorageBlocks)
{
    // 4,000 rows of 17 cells pass several 65,536-cell blocks, never at a row's end.
    std::string sheetData;
    // 65,536 is 3,855 × 17 + 1, so a run of that many cells ends one cell into a row. Each value
    // is row × 100 + column, which is unique as long as there are fewer than 100 columns, so a
    // misplaced cell shows.
    for (int row = 0; row < 4000; ++row) {
        sheetData += "<row>";
        for (int column = 0; column < 17; ++column)
            sheetData += "<c><v>" + std::to_string(row * 100 + column) + "</v></c>";
        sheetData += "</row>";
    }
    const XlsxWorkbook workbook = readXlsxWorkbook(buildWorkbook(plain(sheetData)));
    const XlsxSheet &sheet = workbook.sheets()[0];
    ASSERT_EQ(sheet.rows().size(), 4000u);
    EXPECT_EQ(sheet.storedCellCount(), 68'000u);
    // The expected value is worked out from the stored row index and column, which ties the
    // position to the value. ASSERT ends the test at the first mismatch instead of reporting
    // thousands.
    for (const XlsxRow &row : sheet.rows()) {
        const auto cells = sheet.cells(row);
        ASSERT_EQ(cells.size(), 17u);
        for (const XlsxStoredCell &cell : cells)
            ASSERT_EQ(sheet.cell(cell).integer, int64_t(row.index) * 100 + cell.column);
    }
}

TEST(XlsxReader, SheetsInWorkbookOrderWithPrefixedElements)
{
    // Zeta is listed first but has the higher sheetId and relationship id, so the order expected
    // below can come only from the list itself. The x prefix is bound to the main namespace, so
    // elements must be recognised by namespace and not by their literal tag names.
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    auto parts = test::workbookParts(plain("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"));
    for (auto &[name, content] : parts) {
        if (name == "xl/workbook.xml")
            content = "<x:workbook xmlns:x=\"" + main + "\" xmlns:r=\"" + rel
                + "\"><x:sheets><x:sheet name=\"Zeta\" sheetId=\"2\" r:id=\"rId9\"/>"
                  "<x:sheet name=\"Alpha\" sheetId=\"1\" r:id=\"rId1\"/></x:sheets>"
                  "</x:workbook>";
        // The target of rId9 takes ./ and ../ steps, which have to resolve from the xl folder to
        // xl/worksheets/sheet2.xml, the part added below.
        if (name == "xl/_rels/workbook.xml.rels")
            content = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                      "relationships\"><Relationship Id=\"rId1\" Type=\""
                + rel
                + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                  "<Relationship Id=\"rId9\" Type=\""
                + rel
                + "/worksheet\" Target=\"./worksheets/../worksheets/sheet2.xml\"/>"
                  "</Relationships>";
    }
    // Added after the loop, since growing the container could invalidate the references the loop
    // holds.
    parts.emplace_back("xl/worksheets/sheet2.xml",
        "<x:worksheet xmlns:x=\"" + main
            + "\"><x:sheetData><x:row><x:c><x:v>2</x:v></x:c></x:row>"
              "</x:sheetData></x:worksheet>");
    const XlsxWorkbook workbook = readXlsxWorkbook(test::zipParts(parts));
    EXPECT_EQ(workbook.sheetNames(), (QStringList { u"Zeta"_s, u"Alpha"_s }));
    // An unknown name gives a null pointer, so this has to hold before the result is dereferenced.
    // The lookup minds case, which is why alpha finds nothing.
    ASSERT_NE(workbook.sheet(u"Zeta"_s), nullptr);
    EXPECT_EQ(workbook.sheet(u"Zeta"_s)->cellAt(0, 0).integer, 2);
    EXPECT_EQ(workbook.sheet(u"Alpha"_s)->cellAt(0, 0).integer, 1);
    EXPECT_EQ(workbook.sheet(u"alpha"_s), nullptr);
}

TEST(XlsxReader, ReadsOnAWorkerThread)
{
    const QByteArray bytes = buildWorkbook(
        plain("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", "<si><t>worker</t></si>"));
    // The lambda holds its own QByteArray, so the worker does not depend on this function's
    // variable. The call to result() then waits for the read to finish.
    auto decoded = QtConcurrent::run([bytes] { return readXlsxWorkbook(bytes); });
    const XlsxWorkbook workbook = decoded.result();
    EXPECT_EQ(workbook.sheets()[0].cellAt(0, 0).text, u"worker"_s);
}

TEST(XlsxReader, CellsOutliveTheirWorkbook)
{
    XlsxCell cell;
    {
        // The workbook is destroyed at the end of this block, so the text checked afterwards must
        // be kept alive by the cell itself.
        const XlsxWorkbook workbook = readXlsxWorkbook(buildWorkbook(
            plain("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", "<si><t>kept</t></si>")));
        cell = workbook.sheets()[0].cellAt(0, 0);
    }
    EXPECT_EQ(cell.text, u"kept"_s);
}

TEST(XlsxReader, LocalDateTimeHasTheWallClockFields)
{
    // The last argument is in microseconds, hence .000250 and not .250 in the expected text.
    XlsxCell cell = of(K::DateTime, wall(2024, 3, 5, 10, 20, 30, 250));
    const auto local = cell.localDateTime();
    ASSERT_TRUE(local);
    EXPECT_EQ(local->defaultText(), u"2024-03-05 10:20:30.000250"_s);
    // A time of day belongs to no date, so no local date-time can be made from it and the result
    // is empty.
    EXPECT_FALSE(of(K::Time, 5).localDateTime());
}

} // namespace
} // namespace plenwick

namespace plenwick::xlsx_reader_progress_test {

// The progress of a read follows the bytes inflated, stops short of the whole while parts
// remain to parse, and is whole only once the workbook is read; a failed read never says so.
TEST(XlsxProgress, FollowsTheBytesAndIsWholeOnlyWhenRead)
{
    // Two thousand rows make the sheet outweigh the other parts, which the bound of 0.5 below
    // relies on.
    std::string rows;
    for (int r = 1; r <= 2000; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>"
            + std::to_string(r) + "</v></c></row>";
    test::TestWorkbook sound;
    sound.sheetData = rows;
    test::TestWorkbook broken = sound;
    // This row leaves its c element open. It follows all the good rows, so the error turns up only
    // near the end of the sheet.
    broken.sheetData += "<row><c><v>1</v></row>";
    for (const auto &[workbook, whole] : { std::pair(sound, true), std::pair(broken, false) }) {
        const QByteArray bytes = test::buildWorkbook(workbook);
        // Each pass starts with new progress, so the whole fraction left by the sound workbook
        // cannot carry over to the broken one.
        LoadProgress progress;
        // The broken workbook is expected to throw. The error itself is dropped, because only the
        // progress left behind is judged.
        try {
            (void)readXlsxWorkbook(bytes, {}, &progress);
        } catch (const XlsxError &) {
        }
        if (whole) {
            EXPECT_EQ(progress.fraction(), 1.0);
        } else {
            EXPECT_GT(progress.fraction(), 0.5); // the sheet is most of the bytes
            EXPECT_LT(progress.fraction(), 1.0);
        }
    }
}

} // namespace plenwick::xlsx_reader_progress_test
