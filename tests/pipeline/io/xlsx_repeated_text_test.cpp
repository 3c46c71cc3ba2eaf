// Inline strings repeat in most workbooks written row by row; the reader keeps one text per
// distinct string of a column, which must leave every cell's text as the file says.
#include "pipeline/io/xlsx/xlsx_error.h"
#include "pipeline/io/xlsx/xlsx_workbook.h"
#include "xlsx_test_package.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace plenwick {
namespace {

QByteArray workbookOf(const std::string &rows)
{
    test::TestWorkbook workbook;
    workbook.sheetData = rows;
    return test::buildWorkbook(workbook);
}

std::string inlineCell(const std::string &text)
{
    return "<c t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

TEST(XlsxRepeatedText, EveryCellKeepsItsTextAndRepeatsShareOne)
{
    const std::vector<std::string> words = { "north", "south", "a_x0041_b", "north" };
    std::string rows;
    constexpr int rowCount = 300;
    for (int r = 0; r < rowCount; ++r) {
        rows += "<row>" + inlineCell(words[size_t(r) % words.size()]) + inlineCell("north")
            + "<c t=\"str\"><v>" + words[size_t(r + 1) % words.size()] + "</v></c></row>";
    }
    const XlsxWorkbook book = readXlsxWorkbook(workbookOf(rows));
    const XlsxSheet &sheet = book.sheets().at(0);
    ASSERT_EQ(sheet.rowCount(), rowCount);
    const QStringList expected = { u"north"_s, u"south"_s, u"aAb"_s, u"north"_s };
    for (int r = 0; r < rowCount; ++r) {
        EXPECT_EQ(sheet.cellAt(r, 0).text, expected[r % 4]);
        EXPECT_EQ(sheet.cellAt(r, 1).text, u"north"_s);
        EXPECT_EQ(sheet.cellAt(r, 2).text, expected[(r + 1) % 4]);
    }
    EXPECT_EQ(sheet.cellAt(0, 0).text.constData(), sheet.cellAt(3, 0).text.constData());
    EXPECT_EQ(sheet.cellAt(0, 1).text.constData(), sheet.cellAt(299, 1).text.constData());
}

// The text budget counts every cell's text, shared or not.
TEST(XlsxRepeatedText, RepeatedTextsStillCountAgainstTheBudget)
{
    std::string rows;
    for (int r = 0; r < 10; ++r)
        rows += "<row>" + inlineCell("abcd") + "</row>";
    XlsxLimits limits;
    limits.textUnits = 5 * 9; // nine cells of four units and one each
    EXPECT_THROW(readXlsxWorkbook(workbookOf(rows), limits), XlsxError);
    limits.textUnits = 5 * 10;
    EXPECT_NO_THROW(readXlsxWorkbook(workbookOf(rows), limits));
}

} // namespace
} // namespace plenwick
