/*
 * Runs the save stage's xlsx output from table rows to encoded workbook bytes and reads those
 * bytes back. In the fixture tests, columns and rows are put into the shared context, save() runs
 * once for each export, and handOver() then moves the finished workbooks into files. Until
 * handOver() runs, files holds no workbook, so every check on content comes after it. Several
 * saves may feed one workbook, which is why the tests also change the context between saves. The
 * last tests need no fixture: they drive the OutputSheet row store and the serial date calculation
 * directly.
 */
#include "format/date_template.h"
#include "output_xlsx_read_back.h"
#include "pipeline/output/output_error.h"
#include "save_stage_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <limits>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

class SaveStageXlsx : public test::SaveStageTest {
protected:
    // exportOf takes no sheet name, so it is set afterwards. A test that wants the name evaluated
    // for each row must also set sheetNameFormula itself.
    ExportConfig xlsx(
        const QString &fileName, const QString &sheetName, const QStringList &columnIds)
    {
        ExportConfig out = exportOf(u"xlsx"_s, fileName, columnIds);
        out.sheetName = sheetName;
        return out;
    }

    test::ReadBackWorkbook readBack(size_t file = 0)
    {
        // An ASSERT would need a void function, so this only records the failure; at() below then
        // throws on a bad index and ends the test.
        EXPECT_LT(file, files.size());
        return test::readBackWorkbook(files.at(file).second->content());
    }
};

// The format can store a string in the shared string table ("s") or in the cell itself
// ("inlineStr"). Accepting both keeps the tests independent of the writer's choice.
bool isText(const test::ReadBackCell &cell)
{
    return cell.type == "s" || cell.type == "inlineStr";
}

TEST_F(SaveStageXlsx, TypedCellsHeaderOnceAndColumnFormats)
{
    addColumn(u"t"_s, ColumnType::text);
    addColumn(u"n"_s, ColumnType::number, u"0.00"_s);
    addColumn(u"d"_s, ColumnType::date, u"{::dd}.{::MM}.{::yyyy}"_s);
    addRow({ Value(u"Zürich"_s), Value(12.5),
        Value(*DateTime::fromFields(2024, 3, 5, 10, 20, 30, 250)) });
    // These two rows put texts into the number and date columns. Such values must come out as text
    // cells with the text unchanged, still carrying the column's format.
    addRow({ Value(u"b"_s), Value(u"#ERROR"_s), Value(u"#ERROR"_s) });
    addRow({ Value(u"c"_s), Value(u""_s), Value(u"not a date"_s) });
    save(xlsx(u"book"_s, u"Sheet1"_s, { u"t"_s, u"n"_s, u"d"_s }));
    EXPECT_TRUE(files.empty()); // workbooks are handed over after the run's last export
    handOver();

    ASSERT_EQ(fileNames(), QStringList { u"book.xlsx"_s });
    EXPECT_EQ(files[0].second->extension(), u"xlsx"_s);
    const auto book = readBack();
    ASSERT_EQ(test::sheetNames(book), std::vector<std::string> { "Sheet1" });
    const auto &rows = book.sheets[0].rows;
    ASSERT_EQ(rows.size(), 4u);

    ASSERT_EQ(rows[0].size(), 3u);
    EXPECT_EQ(rows[0][0].text, "tName");
    EXPECT_EQ(rows[0][1].text, "nName");
    EXPECT_EQ(rows[0][2].text, "dName");
    for (const auto &cell : rows[0])
        EXPECT_TRUE(isText(cell));

    // The expected code comes from the same converter the template syntax uses, so this test
    // checks that the code reaches the cells, not how it is spelled.
    const std::string dateCode = toEcmaFmtCode(u"{::dd}.{::MM}.{::yyyy}"_s).toStdString();
    EXPECT_TRUE(isText(rows[1][0]));
    EXPECT_EQ(rows[1][0].text, "Zürich");
    EXPECT_EQ(rows[1][0].formatCode, "General");
    EXPECT_EQ(rows[1][1].type, "n");
    EXPECT_EQ(rows[1][1].text, "12.5");
    EXPECT_EQ(rows[1][1].formatCode, "0.00");
    // A date is a plain number whose format makes it a date. The tolerance below is 1e-9 day,
    // about 0.09 ms, while the input's 250 ms are about 2.9e-6 day, so keeping them would fail the
    // check.
    EXPECT_EQ(rows[1][2].type, "n");
    // 2024-03-05 is day 45356; 10:20:30 without its milliseconds.
    EXPECT_NEAR(std::stod(rows[1][2].text), 45356 + (10 * 3600 + 20 * 60 + 30) / 86400.0, 1e-9);
    EXPECT_EQ(rows[1][2].formatCode, dateCode);
    // The formats hold for the whole column, header and texts included.
    EXPECT_EQ(rows[0][1].formatCode, "0.00");
    EXPECT_EQ(rows[0][2].formatCode, dateCode);
    EXPECT_TRUE(isText(rows[2][1]));
    EXPECT_EQ(rows[2][1].text, "#ERROR");
    EXPECT_EQ(rows[2][1].formatCode, "0.00");
    EXPECT_TRUE(isText(rows[3][2]));
    EXPECT_EQ(rows[3][2].text, "not a date");

    // The cells' codes were checked one by one above; this looks for the code in the workbook's
    // own table of number formats.
    bool found = false;
    for (const auto &[id, code] : book.numberFormats)
        found = found || code == dateCode;
    EXPECT_TRUE(found) << "the date code is in styles.xml";
}

TEST_F(SaveStageXlsx, SecondExportAppendsWithoutHeaderAndRestylesTheSheet)
{
    addColumn(u"t"_s, ColumnType::text);
    addColumn(u"n"_s, ColumnType::number, u"0.0"_s);
    addRow({ Value(u"first"_s), Value(1.0) });
    save(xlsx(u"book"_s, u"Data"_s, { u"t"_s, u"n"_s }));

    // Another table of the run, written into the same sheet with another format.
    context.rows.clear();
    // The second save must see this new format. It then applies to the whole sheet, so the header
    // and the row saved under 0.0 are expected with 0.000 as well.
    context.columnMap.find(u"n"_s)->column->format = u"0.000"_s;
    addRow({ Value(u"second"_s), Value(2.0) });
    addRow({ Value(u"third"_s), Value(3.0) });
    // The sheet name differs from the first export's only in case. It has to find the same sheet,
    // which keeps its first spelling, "Data".
    save(xlsx(u"book"_s, u"data"_s, { u"t"_s, u"n"_s }));
    handOver();

    ASSERT_EQ(files.size(), 1u);
    const auto book = readBack();
    ASSERT_EQ(test::sheetNames(book), std::vector<std::string> { "Data" });
    const auto &rows = book.sheets[0].rows;
    // One header, one row of the first export and two of the second; a repeated header would make
    // five.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][0].text, "tName");
    EXPECT_EQ(rows[1][0].text, "first");
    EXPECT_EQ(rows[2][0].text, "second");
    EXPECT_EQ(rows[3][0].text, "third");
    for (const auto &row : rows)
        EXPECT_EQ(row[1].formatCode, "0.000");
}

TEST_F(SaveStageXlsx, EmptyOutputFormatMeansGeneralForNumbersAndTheColumnsForDates)
{
    addColumn(u"n"_s, ColumnType::number, u"0.00"_s);
    addColumn(u"d"_s, ColumnType::date, u"{::yyyy}/{::MM}"_s);
    addColumn(u"e"_s, ColumnType::date);
    addRow({ Value(1.5), Value(*DateTime::fromFields(2024, 3, 5)),
        Value(*DateTime::fromFields(2024, 3, 5)) });
    auto exportConfig = xlsx(u"book"_s, u"S"_s, { u"n"_s, u"d"_s, u"e"_s });
    // An empty format set on the export differs from none set, where the column's own format
    // applies. For numbers it gives General in spite of the column's 0.00. For dates it falls back
    // to the column's template, and for "e", which has none, to the default template.
    for (auto &config : exportConfig.configs)
        config.format = u""_s;
    save(exportConfig);
    handOver();
    const auto book = readBack();
    const auto &row = book.sheets.at(0).rows.at(1);
    EXPECT_EQ(row.at(0).formatCode, "General");
    EXPECT_EQ(row.at(1).formatCode, toEcmaFmtCode(u"{::yyyy}/{::MM}"_s).toStdString());
    EXPECT_EQ(row.at(2).formatCode, toEcmaFmtCode(defaultDateTemplate()).toStdString());
}

TEST_F(SaveStageXlsx, SheetsOfOneFileInCreationOrderAndNoOtherSheet)
{
    addColumn(u"s"_s, ColumnType::text);
    addRow({ Value(u"Zeta"_s) });
    addRow({ Value(u"Alpha"_s) });
    addRow({ Value(u"zeta"_s) });
    // The formula gives each row its own sheet name. "zeta" matches "Zeta" without regard to case,
    // so the three rows fill two sheets.
    auto bySheet = xlsx(u"book"_s, u"=COLUMN(\"s\")"_s, { u"s"_s });
    bySheet.sheetNameFormula = true;
    save(bySheet);
    save(xlsx(u"book"_s, u"Sheet1"_s, { u"s"_s }));
    handOver();

    ASSERT_EQ(fileNames(), QStringList { u"book.xlsx"_s });
    const auto book = readBack();
    // Sheets stand in the order they were first needed, neither sorted nor preceded by a default
    // one; Sheet1 is there only because the second export names it. It holds the header and all
    // three rows.
    EXPECT_EQ(test::sheetNames(book), (std::vector<std::string> { "Zeta", "Alpha", "Sheet1" }));
    EXPECT_EQ(book.sheets[0].rows.size(), 3u); // the header, Zeta and zeta
    EXPECT_EQ(book.sheets[2].rows.size(), 4u);
}

TEST_F(SaveStageXlsx, FileAndSheetNamesAreMadeSafe)
{
    addColumn(u"s"_s, ColumnType::text);
    addRow({ Value(u"a/b:c"_s) });
    addRow({ Value(u"'x'"_s) });
    addRow({ Value(QString(40, u'L')) });
    addRow({ Value(u""_s) });
    auto exportConfig = xlsx(u"=COLUMN(\"s\")"_s, u"=COLUMN(\"s\")"_s, { u"s"_s });
    exportConfig.sheetNameFormula = true;
    // The copy is taken before fileNameFormula is set, so it collects its four sheets in one fixed
    // file. The second export names a file by each row as well and gives four more workbooks, five
    // in all.
    auto oneFile = exportConfig;
    oneFile.fileName = u"sheets"_s;
    save(oneFile);
    exportConfig.fileNameFormula = true;
    save(exportConfig);
    handOver();

    ASSERT_EQ(fileNames(),
        (QStringList { u"sheets.xlsx"_s, u"a_b_c.xlsx"_s, u"'x'.xlsx"_s,
            QString(40, u'L') + u".xlsx"_s, u"ERROR.xlsx"_s }));
    // Sheet names have stricter rules than file names: the quotes around x are replaced and the 40
    // letters are cut to 31, while the file names above keep both. An empty name becomes ERROR in
    // either place.
    EXPECT_EQ(sheetNames(readBack()),
        (std::vector<std::string> { "a_b_c", "_x_", std::string(31, 'L'), "ERROR" }));
    // Writing the files for real shows that the names work on disk and that no two of them
    // collide: five savers must leave five files.
    for (const auto &[name, saver] : files)
        runTask(saver->process());
    EXPECT_EQ(QDir(bases.tempOutput()).entryList(QDir::Files).size(), 5);
}

TEST_F(SaveStageXlsx, LimitsOfCells)
{
    addColumn(u"n"_s, ColumnType::number);
    addColumn(u"t"_s, ColumnType::text);
    // A numeric cell cannot hold infinity or NaN, so they are expected as texts. The 40,000
    // characters exceed the 32,767 a cell may hold and are cut to that length.
    addRow({ Value(std::numeric_limits<double>::infinity()), Value(QString(40'000, u'x')) });
    addRow({ Value(std::nan("")), Value(u"ok"_s) });
    save(xlsx(u"book"_s, u"S"_s, { u"n"_s, u"t"_s }));
    handOver();
    const auto book = readBack();
    const auto &rows = book.sheets.at(0).rows;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(isText(rows[1][0]));
    EXPECT_EQ(rows[1][0].text, "Infinity");
    EXPECT_EQ(rows[1][1].text.size(), 32'767u);
    EXPECT_EQ(rows[2][0].text, "NaN");
}

TEST_F(SaveStageXlsx, UnmappedWorkbookCellsKeepTheirKinds)
{
    addColumn(u"t"_s, ColumnType::text);
    context.extraHeaders = { u"date"_s, u"flag"_s, u"count"_s, u"plain"_s, u"none"_s };
    TableRow &row = addRow({ Value(u"a"_s) });
    // Raw cells pair with extraHeaders by position. They mix typed spreadsheet cells with plain
    // values, the last of them empty.
    row.rawCells = { RawCell::fromCell(SpreadsheetCell::date(2024, 3, 5)),
        RawCell::fromCell(SpreadsheetCell::boolean(true)),
        RawCell::fromCell(SpreadsheetCell::integer(7)), RawCell::fromValue(Value(3)),
        RawCell::fromValue(Value()) };
    save(xlsx(u"book"_s, u"S"_s, { u"t"_s }), true);
    handOver();
    const auto book = readBack();
    const auto &rows = book.sheets.at(0).rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].size(), 6u);
    EXPECT_EQ(rows[0][5].text, "none");
    // The date keeps its kind as serial 45356 with a date format, and the boolean stays a boolean
    // cell stored as 1.
    EXPECT_EQ(rows[1][1].type, "n");
    EXPECT_EQ(rows[1][1].text, "45356");
    EXPECT_EQ(rows[1][1].formatCode, "yyyy-mm-dd");
    EXPECT_EQ(rows[1][2].type, "b");
    EXPECT_EQ(rows[1][2].text, "1");
    EXPECT_EQ(rows[1][3].text, "7");
    EXPECT_EQ(rows[1][4].text, "3");
    EXPECT_LE(rows[1].size(), 5u); // a none cell is left empty
}

TEST_F(SaveStageXlsx, TooManyColumnsFailsCleanly)
{
    QStringList ids;
    ValueList values;
    // This is one column more than the 16,384 a sheet can have.
    for (int i = 0; i < 16'385; ++i) {
        ids << u"c%1"_s.arg(i);
        addColumn(ids.back(), ColumnType::text);
        values.push_back(Value(u"v"_s));
    }
    addRow(std::move(values));
    try {
        save(xlsx(u"wide"_s, u"S"_s, ids));
        // Reached only if save() did not throw; FAIL() then leaves the test at once.
        FAIL() << "no failure";
    } catch (const OutputError &error) {
        EXPECT_NE(std::string(error.what()).find("16384"), std::string::npos) << error.what();
    }
    // The failed export must leave no half-filled workbook behind to be handed over.
    handOver();
    EXPECT_TRUE(files.empty());

    // With exactly 16,384 columns the same export succeeds, so the limit is inclusive and the
    // earlier failure does not block the name "wide". The row still has its 16,385th value, which
    // is no longer selected.
    ids.removeLast();
    save(xlsx(u"wide"_s, u"S"_s, ids));
    handOver();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(readBack().sheets.at(0).rows.at(1).size(), 16'384u);
}

TEST_F(SaveStageXlsx, StreamAndFileAndCapturedContent)
{
    addColumn(u"t"_s, ColumnType::text);
    addRow({ Value(u"kept"_s) });
    save(xlsx(u"book"_s, u"S"_s, { u"t"_s }));
    handOver();
    // The value changes after the hand-over. Reading "changed" from the first data row later would
    // mean that the workbook fetches its texts from the context when it is encoded.
    context.rows[0].values[0] = Value(u"changed"_s);
    // A later export of the run no longer reaches the handed-over workbook.
    save(xlsx(u"book"_s, u"S"_s, { u"t"_s }));

    const FileSaverPtr saver = files.at(0).second;
    const QByteArray first = saver->content();
    EXPECT_EQ(test::readBackWorkbook(first).sheets.at(0).rows.at(1).at(0).text, "kept");
    // Encoding for the stream leaves nothing in the folder.
    EXPECT_TRUE(bases.outputEntries().isEmpty());

    // The same saver now writes its file and records the path in xfile, after content() has
    // already encoded it once.
    runTask(saver->process());
    ASSERT_TRUE(saver->xfile);
    EXPECT_EQ(*saver->xfile, bases.tempOutput() + u"/book.xlsx"_s);
    const auto written = test::readBackWorkbook(readFile(*saver->xfile));
    EXPECT_EQ(written.sheets.at(0).rows.at(1).at(0).text, "kept");
    EXPECT_EQ(bases.outputEntries(), QStringList { u"book.xlsx"_s });
}

TEST(OutputSheet, RowLimitFailsInsteadOfDroppingRows)
{
    OutputSheet sheet(u"S"_s);
    for (int64_t r = 0; r < maxSheetRows; ++r)
        sheet.beginRow();
    // The row that reaches the limit is accepted and the next one throws. The count must not move
    // when it does.
    EXPECT_THROW(sheet.beginRow(), OutputError);
    EXPECT_EQ(sheet.rowCount(), maxSheetRows);
}

// A sheet filled in pieces and put together holds what one sheet filled row by row holds:
// the same cells in order, texts included, the widest row's width, and the row limit.
TEST(OutputSheet, AppendedPiecesAreTheRowsAddedInOrder)
{
    // Content depends on the absolute row number, so a piece filled from 10 holds what the whole
    // sheet has there. Each third row gets an extra empty cell, which makes widths alternate
    // between two and three.
    const auto fill = [](OutputSheet &sheet, int from, int to) {
        for (int r = from; r < to; ++r) {
            sheet.beginRow();
            sheet.addCell(SpreadsheetCell::text(u"text of row %1, caf\u00e9"_s.arg(r)));
            sheet.addCell(SpreadsheetCell::number(r * 0.5));
            if (r % 3 == 0)
                sheet.addCell(std::optional<SpreadsheetCell>());
        }
    };
    OutputSheet whole(u"S"_s);
    fill(whole, 0, 2000);
    OutputSheet joined(u"S"_s);
    fill(joined, 0, 10);
    // The empty piece, 1500 to 1500, must change nothing. The others join a sheet that already has
    // ten rows of its own.
    for (const auto &[from, to] : { std::pair { 10, 1500 }, { 1500, 1500 }, { 1500, 2000 } }) {
        OutputSheet piece(u"S"_s);
        fill(piece, from, to);
        joined.append(std::move(piece));
    }
    ASSERT_EQ(joined.rowCount(), whole.rowCount());
    EXPECT_EQ(joined.columnCount(), whole.columnCount());
    EXPECT_EQ(joined.estimatedXmlBytes(), whole.estimatedXmlBytes());
    for (int64_t r = 0; r < whole.rowCount(); ++r) {
        const auto [begin, end] = whole.rowCells(r);
        const auto [joinedBegin, joinedEnd] = joined.rowCells(r);
        // Cell positions count through the entire sheet, so the row lengths are compared first and
        // the cells then by their offset within the row.
        ASSERT_EQ(joinedEnd - joinedBegin, end - begin) << "row " << r;
        for (size_t i = 0; i < end - begin; ++i) {
            const OutputCell a = whole.cell(begin + i);
            const OutputCell b = joined.cell(joinedBegin + i);
            ASSERT_EQ(a.kind, b.kind);
            ASSERT_EQ(a.number, b.number);
            // Cells without text have a null pointer here, from which a std::string must not be
            // built.
            ASSERT_EQ(a.text ? std::string(a.text) : std::string(),
                b.text ? std::string(b.text) : std::string());
        }
    }

    OutputSheet full(u"S"_s);
    // This leaves room for exactly one more row, so appending two must throw although the piece
    // itself is small.
    for (int64_t r = 0; r + 1 < maxSheetRows; ++r)
        full.beginRow();
    OutputSheet two(u"S"_s);
    fill(two, 0, 2);
    EXPECT_THROW(full.append(std::move(two)), OutputError);
}

TEST(OutputSheet, SerialDatesAsSpreadsheetsCountThem)
{
    EXPECT_EQ(spreadsheetSerial(1900, 1, 1, 0), 1.0);
    EXPECT_EQ(spreadsheetSerial(1900, 2, 28, 0), 59.0);
    // Spreadsheets count a 29 February 1900 that never existed as day 60, so 1 March follows 28
    // February by two.
    EXPECT_EQ(spreadsheetSerial(1900, 3, 1, 0), 61.0);
    // The time is in microseconds: 43,200,000,000 are twelve hours, hence the half day.
    EXPECT_EQ(spreadsheetSerial(2024, 3, 5, 43'200'000'000), 45356.5);
    // Dates before 1900 or after 9999 have no serial number.
    EXPECT_EQ(spreadsheetSerial(1899, 12, 31, 0), std::nullopt);
    EXPECT_EQ(spreadsheetSerial(10000, 1, 1, 0), std::nullopt);
}

} // namespace
