// Cells whose style names a built-in date format by id alone, as a spreadsheet program writes
// them: shown as the program shows them in en-US, and the column's date template taken from
// the same code.
#include "pipeline/io/excel_processor.h"
#include "support/run_task.h"
#include "xlsx_test_writer.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;

namespace plenwick::test::built_in_dates {

struct BuiltInDateCase {
    const char *name;
    int formatId; // a built-in id, or 0 for the custom code below
    const char *customCode;
    QString shown; // 8 January 1947, 13:05:30, through the cell's code
    QString dateTemplate; // the column's format from tableColumns
};

void PrintTo(const BuiltInDateCase &c, std::ostream *out)
{
    *out << c.name;
}

// A sheet with a header and two cells of the same style: the written value and its day a
// year on, so that the column is typed by more than one cell.
QByteArray workbookOf(const BuiltInDateCase &c)
{
    return writtenWorkbook(false, [&c](lxw_workbook *book) {
        lxw_format *format = workbook_add_format(book);
        if (c.formatId != 0)
            format_set_num_format_index(format, uint8_t(c.formatId));
        else
            format_set_num_format(format, c.customCode);
        lxw_worksheet *sheet = workbook_add_worksheet(book, "Sheet1");
        worksheet_write_string(sheet, 0, 0, "when", nullptr);
        lxw_datetime first { 1947, 1, 8, 13, 5, 30 };
        worksheet_write_datetime(sheet, 1, 0, &first, format);
        lxw_datetime second { 1948, 1, 8, 13, 5, 30 };
        worksheet_write_datetime(sheet, 2, 0, &second, format);
    });
}

std::unique_ptr<ExcelProcessorService> preprocessed(const QByteArray &bytes)
{
    auto loader = std::make_unique<ExcelProcessorService>(ByteStream::fromBytes(bytes));
    runTask(loader->load());
    LoadTableConfig config;
    config.sheetName = u"Sheet1"_s;
    loader->preprocess(config);
    return loader;
}

class ExcelBuiltInDates : public testing::TestWithParam<BuiltInDateCase> {};

TEST_P(ExcelBuiltInDates, ShownAsInEnUsAndTheTemplateKeepsTheYear)
{
    const BuiltInDateCase &c = GetParam();
    const QByteArray bytes = workbookOf(c);
    ASSERT_FALSE(bytes.isEmpty());
    auto loader = preprocessed(bytes);

    const std::vector<TableRow> rows = loader->simpleBuild();
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].values.size(), 1u);
    EXPECT_EQ(rows[0].values[0].text(), c.shown);

    const ColumnList columns = loader->tableColumns();
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(columns[0]->type, ColumnType::date);
    EXPECT_EQ(columns[0]->format, c.dateTemplate);
    EXPECT_EQ(columns[0]->locale, u""_s);
    EXPECT_EQ(loader->searchDateFormat(0), std::make_pair(c.dateTemplate, u""_s));
}

INSTANTIATE_TEST_SUITE_P(ExcelLoader, ExcelBuiltInDates,
    testing::Values(
        BuiltInDateCase { "ShortDate", 14, nullptr, u"1/8/1947"_s, u"{::M}/{::d}/{::yyyy}"_s },
        BuiltInDateCase { "ShortDateWithTime", 22, nullptr, u"1/8/1947 13:05"_s,
            u"{::M}/{::d}/{::yyyy} {::H}:{::mm}"_s },
        // The other built-in dates keep their listed codes, two-digit years included.
        BuiltInDateCase {
            "DayMonthNameYear", 15, nullptr, u"8-Jan-47"_s, u"{::d}-{::MMM}-{::yy}"_s },
        BuiltInDateCase { "MonthNameYear", 17, nullptr, u"Jan-47"_s, u"{::MMM}-{::yy}"_s },
        // A code written out in the workbook is taken as written.
        BuiltInDateCase {
            "CustomTwoDigitYear", 0, "mm-dd-yy", u"01-08-47"_s, u"{::MM}-{::dd}-{::yy}"_s },
        BuiltInDateCase {
            "CustomIsoDate", 0, "yyyy-mm-dd", u"1947-01-08"_s, u"{::yyyy}-{::MM}-{::dd}"_s }),
    [](const testing::TestParamInfo<BuiltInDateCase> &info) { return info.param.name; });

} // namespace plenwick::test::built_in_dates
