// Damaged and hostile packages fail with a short XlsxError; none crashes or fills memory.
#include "pipeline/io/xlsx/xlsx_error.h"
#include "pipeline/io/xlsx/xlsx_workbook.h"
#include "xlsx_test_package.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace plenwick {
namespace {

using Parts = std::vector<std::pair<std::string, std::string>>;

// The sound workbook that most cases break in one place. Its contents matter to the limits below:
// two cells, and one shared string of four characters that A1 refers to by index 0.
Parts basicParts()
{
    test::TestWorkbook workbook;
    workbook.sheetData = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>2</v></c>"
                         "</row>";
    workbook.sharedStrings = "<si><t>text</t></si>";
    workbook.cellFormats = "<xf numFmtId=\"0\"/>";
    return test::workbookParts(workbook);
}

// Takes the parts by value, so the caller's list stays whole. A name that matches nothing removes
// nothing, and the case then fails with "no error" because the workbook still reads.
Parts without(Parts parts, const std::string &name)
{
    std::erase_if(parts, [&](const auto &part) { return part.first == name; });
    return parts;
}

// Keeps the order and number of parts and swaps the content only. As with `without`, a misspelt
// name leaves a sound workbook.
Parts replaced(Parts parts, const std::string &name, std::string content)
{
    for (auto &part : parts) {
        if (part.first == name)
            part.second = content;
    }
    return parts;
}

// Wraps rows in a well-formed worksheet, so that the rows are the only thing wrong with the part.
std::string sheet(const std::string &sheetData)
{
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData>"
        + sheetData + "</sheetData></worksheet>";
}

std::string repeated(const std::string &piece, size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

struct HostileCase {
    std::string name;
    // A function rather than the bytes themselves, so each package, some of them megabytes before
    // compression, is built only when its own test runs.
    std::function<QByteArray()> bytes;
    XlsxLimits limits;
    std::string message; // a part of the expected text
};

void PrintTo(const HostileCase &c, std::ostream *out)
{
    *out << c.name;
}

class XlsxHostileCases : public testing::TestWithParam<HostileCase> {};

// Passes only if reading throws an XlsxError whose text contains the expected part and stays below
// 160 characters. An exception of another type is not caught here, so GoogleTest reports it as a
// failure.
TEST_P(XlsxHostileCases, FailsWithAShortMessage)
{
    const QByteArray bytes = GetParam().bytes();
    try {
        // The result is dropped: if the call returns at all, FAIL on the next line ends the test.
        readXlsxWorkbook(bytes, GetParam().limits);
        FAIL() << "no error";
    } catch (const XlsxError &error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
        EXPECT_LT(message.size(), 160u) << message;
    }
}

XlsxLimits smallTotal()
{
    XlsxLimits limits;
    // 1 MiB, against the 12,000,000 bytes that the two million `<row/>` elements of the zip bomb
    // unpack to.
    limits.totalUncompressedBytes = 1 << 20;
    return limits;
}

XlsxLimits fewEntries()
{
    XlsxLimits limits;
    // Fewer than the parts of the valid package, so the untouched workbook is enough to pass the
    // limit.
    limits.entryCount = 3;
    return limits;
}

XlsxLimits fewCells()
{
    XlsxLimits limits;
    // The valid sheet has two cells, A1 and B1, so the second one goes over.
    limits.cellCount = 1;
    return limits;
}

XlsxLimits smallParts()
{
    XlsxLimits limits;
    // The padded workbook part has 4096 spaces and an 11-byte element, 4107 bytes in all, about
    // four times this.
    limits.smallPartBytes = 1024;
    return limits;
}

XlsxLimits littleText()
{
    XlsxLimits limits;
    // One less than the four characters of "text", the valid workbook's only shared string.
    limits.textUnits = 3;
    return limits;
}

XlsxLimits littleCellText()
{
    XlsxLimits limits;
    // Lies below the 5000 characters of the two huge texts, one inline in a cell and one in the
    // shared strings. Both must be refused under this same limit.
    limits.cellTextBytes = 4096;
    return limits;
}

QByteArray valid()
{
    return test::zipParts(basicParts());
}

INSTANTIATE_TEST_SUITE_P(XlsxReader, XlsxHostileCases,
    testing::Values(
        HostileCase { "empty", [] { return QByteArray(); }, {}, "not an XLSX workbook" },
        HostileCase { "not a zip", [] { return QByteArray("name,plays\nx,1\n"); }, {},
            "not an XLSX workbook" },
        HostileCase { "truncated", [] { return valid().left(valid().size() / 2); }, {},
            "not an XLSX workbook" },
        HostileCase {
            "truncated tail", [] { return valid().chopped(8); }, {}, "not an XLSX workbook" },
        HostileCase { "zip bomb",
            [] {
                // Such repetitive text packs very small, so the size of the package gives no hint;
                // the limit has to apply to unpacked bytes.
                return test::zipParts(replaced(basicParts(), "xl/worksheets/sheet1.xml",
                    sheet(repeated("<row/>", 2'000'000))));
            },
            smallTotal(), "too large" },
        HostileCase { "large small part",
            [] {
                return test::zipParts(replaced(
                    basicParts(), "xl/workbook.xml", repeated(" ", 4096).append("<workbook/>")));
            },
            smallParts(), "too large" },
        HostileCase { "too many entries", [] { return valid(); }, fewEntries(), "too many parts" },
        HostileCase { "too many cells", [] { return valid(); }, fewCells(), "too many cells" },
        HostileCase { "too much text", [] { return valid(); }, littleText(), "too much text" },
        HostileCase { "no content types",
            [] { return test::zipParts(without(basicParts(), "[Content_Types].xml")); }, {},
            "no content types" },
        HostileCase { "no workbook part",
            [] { return test::zipParts(without(basicParts(), "xl/workbook.xml")); }, {},
            "no workbook part" },
        HostileCase { "no sheet part",
            [] { return test::zipParts(without(basicParts(), "xl/worksheets/sheet1.xml")); }, {},
            "lacks the part xl/worksheets/sheet1.xml" },
        HostileCase { "sheet without relationship",
            [] { return test::zipParts(without(basicParts(), "xl/_rels/workbook.xml.rels")); }, {},
            "has no part" },
        HostileCase { "broken sheet XML",
            [] {
                // Stops with three elements open. The expected message names the part, which tells
                // this case from the broken workbook below.
                return test::zipParts(replaced(
                    basicParts(), "xl/worksheets/sheet1.xml", "<worksheet><sheetData><row>"));
            },
            {}, "Broken XML in xl/worksheets/sheet1.xml" },
        HostileCase { "broken workbook XML",
            [] {
                return test::zipParts(
                    replaced(basicParts(), "xl/workbook.xml", "<workbook><sheets>"));
            },
            {}, "Broken XML in xl/workbook.xml" },
        HostileCase { "deep sheet nesting",
            [] {
                // Each `<a>` is closed again, so the XML is well-formed and depth is the only
                // reason to refuse it.
                return test::zipParts(replaced(basicParts(), "xl/worksheets/sheet1.xml",
                    sheet(repeated("<a>", 100'000) + repeated("</a>", 100'000))));
            },
            {}, "nested too deeply" },
        HostileCase { "deep styles nesting",
            [] {
                return test::zipParts(replaced(basicParts(), "xl/styles.xml",
                    repeated("<a>", 100'000) + repeated("</a>", 100'000)));
            },
            {}, "nested too deeply" },
        HostileCase { "entity expansion",
            [] {
                // Each entity is ten of the one before: a is 10 characters, b 100, c 1000, so the
                // item would grow to 3000. The expected message is about the document type, not
                // about the amount of text.
                return test::zipParts(replaced(basicParts(), "xl/sharedStrings.xml",
                    "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaa\">"
                    "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                    "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
                    "<sst><si><t>&c;&c;&c;</t></si></sst>"));
            },
            {}, "document type" },
        HostileCase { "shared string index out of range",
            [] {
                // The workbook has one shared string, so 0 is the only index in range.
                return test::zipParts(replaced(basicParts(), "xl/worksheets/sheet1.xml",
                    sheet("<row><c t=\"s\"><v>5</v></c></row>")));
            },
            {}, "shared string index" },
        HostileCase { "column beyond the grid",
            [] {
                // XFD, column 16,384, is the last column of the grid; XFE is the first one past
                // it.
                return test::zipParts(replaced(basicParts(), "xl/worksheets/sheet1.xml",
                    sheet("<row><c r=\"XFE1\"><v>1</v></c>"
                          "</row>")));
            },
            {}, "out of range" },
        HostileCase { "row with more cells than the grid has columns",
            [] {
                // Every cell claims A1, so no reference is out of range. Only counting the cells
                // shows that 20,000 do not fit in a row of 16,384 columns.
                return test::zipParts(replaced(basicParts(), "xl/worksheets/sheet1.xml",
                    sheet("<row>" + repeated("<c r=\"A1\"><v>1</v></c>", 20'000) + "</row>")));
            },
            {}, "too many cells" },
        HostileCase { "no sheet",
            [] {
                // Well-formed and with a `sheets` element, but an empty one, so this is not a case
                // of broken XML.
                return test::zipParts(replaced(basicParts(), "xl/workbook.xml",
                    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/"
                    "2006/main\"><sheets/></workbook>"));
            },
            {}, "holds no sheet" },
        HostileCase { "huge cell text",
            [] {
                return test::zipParts(replaced(basicParts(), "xl/worksheets/sheet1.xml",
                    sheet("<row><c t=\"inlineStr\"><is><t>" + std::string(5000, 'x')
                        + "</t></is></c></row>")));
            },
            littleCellText(), "too much text" },
        HostileCase { "huge shared string",
            [] {
                return test::zipParts(replaced(basicParts(), "xl/sharedStrings.xml",
                    "<sst><si><t>" + std::string(5000, 'x') + "</t></si></sst>"));
            },
            littleCellText(), "too much text" },
        HostileCase { "row beyond the grid",
            [] {
                // The grid ends at row 1,048,576. The row has no cells, so its number alone must
                // be enough to refuse it.
                return test::zipParts(replaced(
                    basicParts(), "xl/worksheets/sheet1.xml", sheet("<row r=\"1048577\"/>")));
            },
            {}, "out of range" }),
    [](const testing::TestParamInfo<HostileCase> &info) {
        // GoogleTest allows only letters, digits and underscores in test names, so "not a zip"
        // becomes "not_a_zip".
        std::string name = info.param.name;
        for (char &c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(XlsxReader, DamagedBytesFailCleanly)
{
    // Flipped bytes anywhere in a valid package give a workbook or an XlsxError.
    const QByteArray good = valid();
    // The fixed seed gives the same damage on every run, so a failure can be repeated.
    std::mt19937 random(17);
    for (int round = 0; round < 300; ++round) {
        // A fresh copy each round, so damage does not pile up from one round to the next.
        QByteArray bytes = good;
        // Up to three bytes change: two draws may hit the same place, and a drawn byte may equal
        // the one already there.
        for (int flips = 0; flips < 3; ++flips)
            bytes[int(random() % bytes.size())] = char(random());
        // Either outcome passes, because some damage lands where the reader does not notice it.
        // Another exception or a crash fails the test.
        try {
            readXlsxWorkbook(bytes);
        } catch (const XlsxError &) {
        }
    }
}

} // namespace
} // namespace plenwick
