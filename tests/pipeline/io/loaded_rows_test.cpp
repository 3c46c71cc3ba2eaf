// A loaded file's rows shown a cell at a time: the same texts as the full build of the view
// gives, for every format, without the build.
#include "pipeline/io/loaded_rows.h"
#include "pipeline/io/processor_error.h"
#include "pipeline/io/processor_factory.h"
#include "pipeline/io/xlsx_test_writer.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace loaded_rows_test {

// Small CSV, JSON and XLSX inputs are loaded, and the text that LoadedRows gives for one cell at a
// time is compared with a hand-written table and with the rows of simpleBuild. A case carries the
// bytes and the expected texts; viewedLoader turns the bytes into a prepared loader, and the
// parameterised test puts both views over that same loader. The two workbook functions write their
// files in memory, so no case depends on a file on disk. A separate test builds a sheet over the
// cell limit and checks that both ways of showing it fail with the same message.
struct ShownCase {
    const char *name;
    QString kind;
    QByteArray bytes;
    std::optional<QString> sheet; // the workbook's sheet to show
    QStringList headers;
    std::vector<QStringList> texts; // every data row, one text per header
};

void PrintTo(const ShownCase &c, std::ostream *out)
{
    *out << c.name;
}

// The loader as the view prepares it: loaded, then preprocessed with nothing skipped and the
// header on (a JSON file is not preprocessed).
std::shared_ptr<ProcessorService> viewedLoader(
    const QString &kind, const QByteArray &bytes, const std::optional<QString> &sheet)
{
    std::shared_ptr<ProcessorService> loader = createProcessor(kind, ByteStream::fromBytes(bytes));
    // The load has to finish before preprocess, which works on what was loaded.
    runTask(loader->load());
    if (kind != u"json") {
        LoadTableConfig config;
        // The CSV cases pass nullopt here; the workbook cases name the sheet they want.
        config.sheetName = sheet;
        loader->preprocess(config);
    }
    return loader;
}

// Two sheets, so that showing the wrong one is noticed: the case asks for "Second", and the texts
// of "First" appear in no expected row.
QByteArray formattedWorkbook()
{
    return test::writtenWorkbook(false, [](lxw_workbook *workbook) {
        lxw_format *twoPlaces = workbook_add_format(workbook);
        // The number format decides the shown text: 3.14159 under "0.00" is expected as 3.14,
        // while 42 and 0.5, written without a format, are expected as they stand.
        format_set_num_format(twoPlaces, "0.00");
        lxw_format *day = workbook_add_format(workbook);
        format_set_num_format(day, "yyyy-mm-dd");
        lxw_worksheet *first = workbook_add_worksheet(workbook, "First");
        worksheet_write_string(first, 0, 0, "unused", nullptr);
        worksheet_write_string(first, 1, 0, "not shown", nullptr);
        lxw_worksheet *second = workbook_add_worksheet(workbook, "Second");
        const char *names[] = { "text", "general", "fixed", "day", "flag" };
        for (int column = 0; column < 5; ++column)
            worksheet_write_string(second, 0, lxw_col_t(column), names[column], nullptr);
        worksheet_write_string(second, 1, 0, "north", nullptr);
        worksheet_write_number(second, 1, 1, 42, nullptr);
        worksheet_write_number(second, 1, 2, 3.14159, twoPlaces);
        lxw_datetime moment { 2024, 3, 5, 0, 0, 0 };
        worksheet_write_datetime(second, 1, 3, &moment, day);
        worksheet_write_boolean(second, 1, 4, 1, nullptr);
        // This row leaves columns 2 and 3 unwritten, and the case expects empty texts there,
        // between the 0.5 and the FALSE.
        worksheet_write_string(second, 2, 0, "south", nullptr);
        worksheet_write_number(second, 2, 1, 0.5, nullptr);
        worksheet_write_boolean(second, 2, 4, 0, nullptr);
    });
}

// Cells far apart: a named column whose cells are all empty stays, an unnamed empty one goes,
// and a row with nothing in it shows empty.
QByteArray sparseWorkbook()
{
    return test::writtenWorkbook(true, [](lxw_workbook *workbook) {
        lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Sparse");
        // The names stand in sheet columns 0, 2 and 4. Columns 1 and 3 drop out, so shown column 1
        // is sheet column 2.
        worksheet_write_string(sheet, 0, 0, "a", nullptr);
        worksheet_write_string(sheet, 0, 2, "c", nullptr);
        worksheet_write_string(sheet, 0, 4, "e", nullptr);
        // Sheet row 3 is data row 2, because the header takes row 0. The 5 is therefore expected
        // in the third row of texts, under "c".
        worksheet_write_number(sheet, 3, 2, 5, nullptr);
        // The last written cell sets the row count: sheet row 5 makes five data rows, of which the
        // first, second and fourth are empty.
        worksheet_write_string(sheet, 5, 0, "last", nullptr);
    });
}

class ShownCases : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownCases, GiveTheTextsOfTheFullBuild)
{
    const ShownCase &c = GetParam();
    const std::shared_ptr<ProcessorService> loader = viewedLoader(c.kind, c.bytes, c.sheet);
    // The full build runs before LoadedRows is made over the same loader, so the test also needs
    // simpleBuild to leave the loader's rows readable.
    const TableRowSource built(std::make_shared<std::vector<TableRow>>(loader->simpleBuild()));
    const LoadedRows shown(loader);
    EXPECT_EQ(loader->headerNames(), c.headers);
    // Fatal on a mismatch, because the loop below indexes the expected texts by the shown row
    // number.
    ASSERT_EQ(shown.rowCount(), qsizetype(c.texts.size()));
    ASSERT_EQ(built.rowCount(), shown.rowCount());
    for (qsizetype row = 0; row < shown.rowCount(); ++row) {
        for (qsizetype column = 0; column < c.headers.size(); ++column) {
            // Checked against the written text as well as the full build, since two views that
            // were wrong in the same way would still agree with each other.
            EXPECT_EQ(shown.cellText(row, column), c.texts[size_t(row)][column])
                << row << "," << column;
            EXPECT_EQ(shown.cellText(row, column), built.cellText(row, column))
                << row << "," << column;
        }
        // One column past the last header must be empty even when the file has a cell there: the
        // CSV row 4,5,6,7 under three headers has a fourth field, and column 3 still shows
        // nothing.
        EXPECT_EQ(shown.cellText(row, c.headers.size()), QString()) << row;
    }
    // The row numbers just outside the range on either side give an empty text. For a file with
    // only a header the count is 0, so this asks for row 0.
    EXPECT_EQ(shown.cellText(shown.rowCount(), 0), QString());
    EXPECT_EQ(shown.cellText(-1, 0), QString());
}

// JSON values are placed by position and not by key: the object with only "t" shows "short" under
// "n", and the eighth value of the third object is dropped because the first object gave seven
// headers. A null shows as empty at the top level but stays null inside a nested value. CSV rows
// are likewise filled up or cut to the header's width.
INSTANTIATE_TEST_SUITE_P(LoadedRows, ShownCases,
    testing::Values(ShownCase { "csvQuotesEmptyShortAndLongRows", u"csv"_s,
                        "a,b,c\r\n1,\"x,y\",\r\n\"he said \"\"hi\"\"\",,z\r\nshort\r\n4,5,6,7\r\n",
                        std::nullopt, { u"a"_s, u"b"_s, u"c"_s },
                        { { u"1"_s, u"x,y"_s, u""_s }, { u"he said \"hi\""_s, u""_s, u"z"_s },
                            { u"short"_s, u""_s, u""_s }, { u"4"_s, u"5"_s, u"6"_s } } },
        ShownCase { "csvHeaderOnly", u"csv"_s, "a,b\r\n", std::nullopt, { u"a"_s, u"b"_s }, {} },
        ShownCase { "csvMultilineAndUnicode", u"csv"_s,
            "name,note\n\"two\nlines\",caf\xC3\xA9 \xE2\x82\xAC\n", std::nullopt,
            { u"name"_s, u"note"_s }, { { u"two\nlines"_s, u"café €"_s } } },
        ShownCase { "jsonNestedByPosition", u"json"_s,
            R"([{"n":1,"d":2.50,"t":"x","b":false,"z":null,"l":[1,"a",{"k":2.5}],"o":{"x":null}},)"
            R"({"t":"short"},)"
            R"({"n":3,"d":4e21,"t":"y","b":true,"z":-1,"l":[],"o":{},"extra":9}])",
            std::nullopt, { u"n"_s, u"d"_s, u"t"_s, u"b"_s, u"z"_s, u"l"_s, u"o"_s },
            { { u"1"_s, u"2.5"_s, u"x"_s, u"false"_s, u""_s, uR"([1,"a",{"k":2.5}])"_s,
                  uR"({"x":null})"_s },
                { u"short"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s },
                { u"3"_s, u"4e+21"_s, u"y"_s, u"true"_s, u"-1"_s, u"[]"_s, u"{}"_s } } },
        ShownCase { "jsonEscapesInNestedTexts", u"json"_s,
            R"([{"l":["quote \" and \\ and \n","\u00e9\u20ac"],"t":"tab\there"}])", std::nullopt,
            { u"l"_s, u"t"_s }, { { uR"(["quote \" and \\ and \n","é€"])"_s, u"tab\there"_s } } },
        ShownCase { "jsonEmptyArray", u"json"_s, "[]", std::nullopt, {}, {} },
        ShownCase { "xlsxChosenSheetWithFormats", u"xlsx"_s, formattedWorkbook(), u"Second"_s,
            { u"text"_s, u"general"_s, u"fixed"_s, u"day"_s, u"flag"_s },
            { { u"north"_s, u"42"_s, u"3.14"_s, u"2024-03-05"_s, u"TRUE"_s },
                { u"south"_s, u"0.5"_s, u""_s, u""_s, u"FALSE"_s } } },
        ShownCase { "xlsxSparse", u"xlsx"_s, sparseWorkbook(), u"Sparse"_s,
            { u"a"_s, u"c"_s, u"e"_s },
            { { u""_s, u""_s, u""_s }, { u""_s, u""_s, u""_s }, { u""_s, u"5"_s, u""_s },
                { u""_s, u""_s, u""_s }, { u"last"_s, u""_s, u""_s } } }),
    [](const auto &info) { return std::string(info.param.name); });

// Past 20,000,000 cells a sheet is refused before any text is made, whichever way it is shown.
TEST(LoadedRows, ASheetTooLargeToShowIsRefusedAsTheFullBuildRefusesIt)
{
    // The header and one number in the sheet's last row are enough to span it. That makes
    // 1,048,575 data rows by 20 columns, or 20,971,500 cells; 19 columns would give 19,922,925 and
    // stay under the limit.
    const QByteArray book = test::writtenWorkbook(true, [](lxw_workbook *workbook) {
        lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Wide");
        for (int column = 0; column < 20; ++column)
            worksheet_write_string(sheet, 0, lxw_col_t(column), "name", nullptr);
        worksheet_write_number(sheet, LXW_ROW_MAX - 1, 0, 1, nullptr);
    });
    const std::shared_ptr<ProcessorService> loader = viewedLoader(u"xlsx"_s, book, u"Wide"_s);
    // Makes sure that the sheet really passes the limit, so that the refusals below are about its
    // size.
    ASSERT_GT(loader->dataRowCount() * loader->headerNames().size(), 20'000'000);
    // Making the LoadedRows object must itself fail; no cell is asked for.
    for (const auto &show : { std::function<void()>([&] { LoadedRows rows(loader); }),
             std::function<void()>([&] { (void)loader->simpleBuild(); }) }) {
        try {
            show();
            ADD_FAILURE() << "the sheet was shown";
        } catch (const ProcessorError &error) {
            EXPECT_EQ(error.text(), u"the sheet is too large to show"_s);
        }
    }
}

} // namespace loaded_rows_test
