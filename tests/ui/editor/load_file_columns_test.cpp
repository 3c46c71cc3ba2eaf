/*
 * Checks that loadFileColumns either hands the header of a source on as typed columns or shows a
 * failure, for CSV, XLSX, JSON and empty sources. One parameterized body serves every case: loaded
 * turns the bytes of a LoadCase into a processor, the test lets the sheet open over a navigator,
 * fills in its fields, presses the save button and compares what came out. Expected names for wide
 * inputs are computed by numbered and sheetColumns, so these must stay in step with test::csvOf
 * and workbookOf, which make the matching bytes.
 */
#include "pipeline/io/byte_stream.h"
#include "pipeline/io/csv_processor.h"
#include "pipeline/io/empty_processor.h"
#include "pipeline/io/excel_processor.h"
#include "pipeline/io/json_processor.h"
#include "pipeline/io/xlsx_test_writer.h"
#include "support/run_task.h"
#include "ui/editor/load_file_columns.h"
#include "ui/kit/outlined_dropdown.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/run/run_flow_support.h"
#include "ui/ui_test_support.h"

#include <QAbstractButton>
#include <QLabel>
#include <gtest/gtest.h>
#include <optional>

namespace plenwick {
namespace {

using namespace Qt::StringLiterals;
using test::find;
using test::settle;

// unloadedXlsx uses the same processor as xlsx, but its load() is never run.
enum class Source { csv, xlsx, json, empty, unloadedXlsx };

// A workbook of the named sheets; each sheet's header row is `header` preceded by its name
// ("Orders: id"), with one row of numbers under it.
QByteArray workbookOf(const QStringList &sheets, int columns = 2)
{
    // For "Orders" with two columns, row 0 holds "Orders 1" and "Orders 2" and row 1 holds 1 and
    // 2. The numbers under the header are why the cases expect the type "number" for these
    // columns.
    return test::writtenWorkbook(false, [&](lxw_workbook *workbook) {
        for (const QString &name : sheets) {
            lxw_worksheet *sheet = workbook_add_worksheet(workbook, name.toUtf8().constData());
            for (int c = 0; c < columns; ++c) {
                // Held in a variable so that the pointer from constData() stays valid during the
                // write below.
                const QByteArray title = (name + u" "_s + QString::number(c + 1)).toUtf8();
                worksheet_write_string(sheet, 0, lxw_col_t(c), title.constData(), nullptr);
                worksheet_write_number(sheet, 1, lxw_col_t(c), c + 1, nullptr);
            }
        }
    });
}

// "c1:number" ... as a file of test::csvOf(count, rows) gives them.
QStringList numbered(int count)
{
    QStringList names;
    for (int c = 1; c <= count; ++c)
        names.append(u"c%1:number"_s.arg(c));
    return names;
}

// "Orders 1:number" ... as workbookOf gives them.
QStringList sheetColumns(const QString &sheet, int count)
{
    QStringList names;
    // The second arg() runs over the text the first one produced, so a sheet name must not itself
    // contain a place marker such as "%2".
    for (int c = 1; c <= count; ++c)
        names.append(u"%1 %2:number"_s.arg(sheet).arg(c));
    return names;
}

// Returns a processor in the state loadFileColumns is to receive it: load() has run to its end,
// except for unloadedXlsx and empty.
std::shared_ptr<ProcessorService> loaded(Source source, const QByteArray &bytes)
{
    std::shared_ptr<ProcessorService> processor;
    switch (source) {
    case Source::csv:
        processor = std::make_shared<CsvProcessorService>(ByteStream::fromBytes(bytes));
        break;
    case Source::xlsx:
    case Source::unloadedXlsx:
        processor = std::make_shared<ExcelProcessorService>(ByteStream::fromBytes(bytes));
        break;
    case Source::json:
        processor = std::make_shared<JsonProcessorService>(ByteStream::fromBytes(bytes));
        break;
    case Source::empty:
        // Returns before the load step; the bytes of the case are not used.
        return std::make_shared<EmptyProcessorService>();
    }
    // Without load() the workbook has nothing to offer, and xlsx_no_sheets expects that to fail
    // before the sheet opens.
    if (source != Source::unloadedXlsx)
        runTask(processor->load());
    return processor;
}

// The defaults let a case name just what differs from a plain CSV load. Designated initializers
// must follow the order of declaration, so moving a field means reordering the cases too.
struct LoadCase {
    // Also becomes the suffix of the test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char *name;
    Source source = Source::csv;
    QByteArray bytes {};
    // What the sheet offers: no sheet choice when empty.
    QStringList sheetChoice {};
    // Typed before "Done": the sheet to choose, the skip fields' texts.
    QString chooseSheet {};
    // Unset leaves the field at its initial "0", while an empty string clears it. These are two
    // different cases.
    std::optional<QString> skipRows {};
    std::optional<QString> skipColumns {};
    // The columns handed on ("name:type"), or the failure shown instead.
    QStringList columns {};
    // Empty means that success is expected; otherwise `columns` is not compared at all.
    QString failure {};
    // A failure before the sheet: it never opens.
    bool sheetShown = true;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// LoadCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LoadCase &c, std::ostream *os)
{
    *os << c.name;
}

QString typeName(ColumnType type)
{
    // There is no default branch, so the compiler can warn when a ColumnType is added without a
    // name here.
    switch (type) {
    case ColumnType::text:
        return u"text"_s;
    case ColumnType::number:
        return u"number"_s;
    case ColumnType::date:
        return u"date"_s;
    }
    return {};
}

class LoadFileColumns : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadFileColumns, HandsOnTheHeaderAsColumnsOrShowsTheFailure)
{
    const LoadCase &c = GetParam();
    auto navigator = test::makeNavigator({ 1200, 800 });
    // The optional tells "never called" from "called with no columns", which the JSON and empty
    // table cases need, as they expect an empty list to be handed on.
    std::optional<ColumnList> handed;
    const OnFileColumns onColumns = [&handed](ColumnList columns) { handed = std::move(columns); };
    const auto outcome
        = test::watch(loadFileColumns(navigator.get(), true, loaded(c.source, c.bytes), onColumns));
    settle();
    QWidget *top = navigator->topContent();
    QWidget *sheet = find(top, u"load_columns_sheet"_s);
    // A missing sheet does not end the test, since a case with sheetShown false goes on to its
    // failure message.
    EXPECT_EQ(sheet != nullptr, c.sheetShown);
    if (sheet) {
        auto *choice = find<OutlinedDropdown>(top, u"select_sheet"_s);
        // A workbook with a single sheet is expected to show no dropdown at all.
        EXPECT_EQ(choice != nullptr, !c.sheetChoice.isEmpty());
        if (choice) {
            EXPECT_EQ(choice->currentText(), c.sheetChoice.front()) << "the first preselected";
            if (!c.chooseSheet.isEmpty())
                Q_EMIT choice->chosen(c.chooseSheet);
        }
        EXPECT_EQ(find<OutlinedTextField>(top, u"skip_rows"_s)->text(), u"0"_s);
        // Typing an empty text must act like the untouched "0": csv_cleared_skip_rows_is_zero
        // expects the same columns as the plain csv case.
        if (c.skipRows)
            test::typeInto(top, u"skip_rows"_s, *c.skipRows);
        if (c.skipColumns)
            test::typeInto(top, u"skip_columns"_s, *c.skipColumns);
        find<QAbstractButton>(top, u"save_button"_s)->click();
        settle();
    }
    if (!c.failure.isEmpty()) {
        // Looked up from the current top content, because `top` was read before the button was
        // pressed.
        auto *message = find<QLabel>(navigator->topContent(), u"error_message"_s);
        ASSERT_TRUE(message);
        EXPECT_EQ(message->text(), c.failure);
        EXPECT_FALSE(handed) << "nothing handed on";
        // The error has to be dismissed before the task is checked for completion.
        navigator->pop();
        settle();
        EXPECT_TRUE(outcome->done);
        return;
    }
    EXPECT_TRUE(outcome->done);
    ASSERT_TRUE(handed);
    QStringList columns;
    for (const ColumnPtr &column : *handed)
        columns.append(column->name + u":"_s + typeName(column->type));
    EXPECT_EQ(columns, c.columns);
    // Back at the base page: the sheet has left the stack.
    EXPECT_EQ(navigator->depth(), 1);
}

// The 100 and 101 column cases pin both sides of the CSV limit. In csv_skipped_row_and_column,
// skipping one row drops "about these tracks" and makes "id,track" the header, then skipping one
// column drops "id" and leaves "track:text".
INSTANTIATE_TEST_SUITE_P(Editor, LoadFileColumns,
    testing::Values(LoadCase { .name = "csv",
                        .source = Source::csv,
                        .bytes = "track,year\nA,1990\n",
                        .columns = { u"track:text"_s, u"year:number"_s } },
        LoadCase { .name = "csv_cleared_skip_rows_is_zero",
            .source = Source::csv,
            .bytes = "track,year\nA,1990\n",
            .skipRows = u""_s,
            .columns = { u"track:text"_s, u"year:number"_s } },
        LoadCase { .name = "csv_skipped_row_and_column",
            .source = Source::csv,
            .bytes = "about these tracks\nid,track\n1,A\n",
            .skipRows = u"1"_s,
            .skipColumns = u"1"_s,
            .columns = { u"track:text"_s } },
        LoadCase { .name = "csv_skip_rows_past_the_end",
            .source = Source::csv,
            .bytes = "track\nA\n",
            .skipRows = u"5"_s,
            .failure = u"no rows left after the skipped rows"_s },
        LoadCase { .name = "csv_101_columns",
            .source = Source::csv,
            .bytes = test::csvOf(101, 1),
            .failure = u"too many columns"_s },
        LoadCase { .name = "csv_100_columns",
            .source = Source::csv,
            .bytes = test::csvOf(100, 1),
            .columns = numbered(100) },
        LoadCase { .name = "xlsx_one_sheet",
            .source = Source::xlsx,
            .bytes = workbookOf({ u"Orders"_s }),
            .columns = { u"Orders 1:number"_s, u"Orders 2:number"_s } },
        LoadCase { .name = "xlsx_two_sheets_first",
            .source = Source::xlsx,
            .bytes = workbookOf({ u"Orders"_s, u"Returns"_s }),
            .sheetChoice = { u"Orders"_s, u"Returns"_s },
            .columns = { u"Orders 1:number"_s, u"Orders 2:number"_s } },
        LoadCase { .name = "xlsx_two_sheets_second_chosen",
            .source = Source::xlsx,
            .bytes = workbookOf({ u"Orders"_s, u"Returns"_s }),
            .sheetChoice = { u"Orders"_s, u"Returns"_s },
            .chooseSheet = u"Returns"_s,
            .skipColumns = u"1"_s,
            .columns = { u"Returns 2:number"_s } },
        LoadCase { .name = "xlsx_no_sheets",
            .source = Source::unloadedXlsx,
            .failure = u"Could not find any spreadsheet"_s,
            .sheetShown = false },
        // Only the CSV reader stops at 100 columns.
        LoadCase { .name = "xlsx_101_columns",
            .source = Source::xlsx,
            .bytes = workbookOf({ u"Wide"_s }, 101),
            .columns = sheetColumns(u"Wide"_s, 101) },
        LoadCase { .name = "json_gives_no_columns",
            .source = Source::json,
            .bytes = R"([{"track":"A"}])",
            .columns = {} },
        LoadCase {
            .name = "empty_table_gives_no_columns", .source = Source::empty, .columns = {} }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace plenwick
