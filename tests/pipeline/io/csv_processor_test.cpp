/*
 * Drives the CSV loader from bytes to rows and columns and checks how it fails on bad input. A
 * ByteStream supplies the bytes, load fills the raw rows, and preprocess derives header names and
 * data rows from them as a LoadTableConfig asks. tableColumns, columnData and simpleBuild then
 * report on that derived state, so the helpers run load before preprocess and a test looks only
 * afterwards. Most behavior is listed in tables of named cases, with separate tests where the
 * state left by an earlier call matters.
 */
#include "pipeline/io/csv_processor.h"
#include "pipeline/io/processor_error.h"
#include "support/run_task.h"

#include <QFile>
#include <gtest/gtest.h>
#include <ostream>
#include <variant>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

// Stops after load, so the raw rows are there but no skips or header have been applied. Tests that
// call preprocess themselves, more than once or expecting it to throw, start from here.
std::unique_ptr<CsvProcessorService> loadedCsv(const QByteArray &bytes)
{
    auto loader = std::make_unique<CsvProcessorService>(ByteStream::fromBytes(bytes));
    runTask(loader->load());
    return loader;
}

LoadTableConfig loadConfig(int64_t skipRows = 0, int64_t skipColumns = 0, bool includeHeader = true)
{
    LoadTableConfig config;
    config.skipRows = skipRows;
    config.skipColumns = skipColumns;
    config.includeHeader = includeHeader;
    return config;
}

std::unique_ptr<CsvProcessorService> processorPreprocessedCsv(
    const QByteArray &bytes, const LoadTableConfig &config = {})
{
    auto loader = loadedCsv(bytes);
    loader->preprocess(config);
    return loader;
}

// Data rows as values: texts, none for an unquoted empty field.
std::vector<ValueList> dataRowsOf(const ProcessorService &loader)
{
    std::vector<ValueList> rows;
    for (qsizetype r = 0; r < loader.dataRowCount(); ++r)
        rows.push_back(loader.dataRow(r));
    return rows;
}

// Sizes are compared before cells, which keeps b[r][c] in range and makes rows of different
// lengths unequal instead of comparing only their common part.
bool sameRows(const std::vector<ValueList> &a, const std::vector<ValueList> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t r = 0; r < a.size(); ++r) {
        if (a[r].size() != b[r].size())
            return false;
        for (size_t c = 0; c < a[r].size(); ++c) {
            if (!a[r][c].identical(b[r][c]))
                return false;
        }
    }
    return true;
}

std::string describeRows(const std::vector<ValueList> &rows)
{
    std::string text;
    for (const ValueList &row : rows) {
        text += "[";
        for (const Value &value : row)
            text += (value.isNone() ? QString(u"<none>"_s) : value.defaultText()).toStdString()
                + "|";
        text += "] ";
    }
    return text;
}

// preprocess: skips, header and "unknown" names.

struct PreprocessCase {
    // Becomes the last part of the test's name through the lambda given to
    // INSTANTIATE_TEST_SUITE_P, so it must be unique within its suite and hold only letters,
    // digits and underscores.
    const char *name;
    QByteArray input;
    LoadTableConfig config;
    QStringList headers;
    std::vector<ValueList> rows;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the struct. Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const PreprocessCase &c, std::ostream *out)
{
    *out << c.name;
}

class PreprocessCases : public testing::TestWithParam<PreprocessCase> {};

TEST_P(PreprocessCases, HeadersAndDataRows)
{
    const auto loader = processorPreprocessedCsv(GetParam().input, GetParam().config);
    EXPECT_EQ(loader->headerNames(), GetParam().headers);
    const auto rows = dataRowsOf(*loader);
    EXPECT_TRUE(sameRows(rows, GetParam().rows)) << describeRows(rows);
}

// Skips come before the header is taken: with one row and one column skipped, "title" goes first,
// then the leading x of both remaining rows, leaving h1,h2 as header and 1,2 as data. An unquoted
// empty header cell is named null while a quoted one stays empty. Data rows are not cut to the
// header's width, as "h\n,x\n" keeps two cells under one name. Skipping five of two columns is no
// error and leaves one data row without cells.
INSTANTIATE_TEST_SUITE_P(Csv, PreprocessCases,
    testing::Values(PreprocessCase { "Header", "h1,h2\n1,2\n3,4", loadConfig(),
                        { u"h1"_s, u"h2"_s }, { { u"1"_s, u"2"_s }, { u"3"_s, u"4"_s } } },
        PreprocessCase { "SkipRowsAndColumns", "title\nx,h1,h2\nx,1,2", loadConfig(1, 1),
            { u"h1"_s, u"h2"_s }, { { u"1"_s, u"2"_s } } },
        PreprocessCase { "NoHeaderNamesUnknown", "1,2,3\n4,5", loadConfig(0, 0, false),
            { u"unknown"_s, u"unknown"_s, u"unknown"_s },
            { { u"1"_s, u"2"_s, u"3"_s }, { u"4"_s, u"5"_s } } },
        PreprocessCase { "NoneHeaderCellIsNull", "a,,\"\"\n1,2,3", loadConfig(),
            { u"a"_s, u"null"_s, u""_s }, { { u"1"_s, u"2"_s, u"3"_s } } },
        PreprocessCase { "HeaderOnly", "h1,h2\r\n", loadConfig(), { u"h1"_s, u"h2"_s }, {} },
        PreprocessCase {
            "NoneCellsStayNone", "h\n,x\n", loadConfig(), { u"h"_s }, { { Value(), u"x"_s } } },
        PreprocessCase { "SkippingAllColumns", "a,b\n1,2", loadConfig(0, 5), {}, { {} } },
        PreprocessCase { "BomDropped", "\xEF\xBB\xBFid,name\n1,x", loadConfig(),
            { u"id"_s, u"name"_s }, { { u"1"_s, u"x"_s } } }),
    [](const auto &info) { return std::string(info.param.name); });

// headerOf(3) gives "c0,c1,c2" and a line end: a header row with no data rows, for probing the
// column limit.
QByteArray headerOf(int columns)
{
    QByteArrayList names;
    for (int i = 0; i < columns; ++i)
        names.append("c" + QByteArray::number(i));
    return names.join(',') + "\n";
}

struct PreprocessFailure {
    const char *name;
    QByteArray input;
    LoadTableConfig config;
    QString error; // empty: preprocess succeeds
};

void PrintTo(const PreprocessFailure &c, std::ostream *out)
{
    *out << c.name;
}

class PreprocessFailures : public testing::TestWithParam<PreprocessFailure> {};

TEST_P(PreprocessFailures, MessageAndLoaderStaysUsable)
{
    const auto loader = loadedCsv(GetParam().input);
    if (GetParam().error.isEmpty()) {
        EXPECT_NO_THROW(loader->preprocess(GetParam().config));
        return;
    }
    try {
        loader->preprocess(GetParam().config);
        // FAIL returns from the test body, so the retry below runs only after the expected
        // exception was caught.
        FAIL() << "preprocess succeeded";
    } catch (const ProcessorError &error) {
        EXPECT_EQ(error.text(), GetParam().error);
    }
    // Other settings work afterwards, or fail the same way.
    if (loader->rawRows().rowCount() > 0) {
        // Skipping 100 columns brings every wide input under the limit: 102 columns leave 2, and
        // 101 leave 1. It also skips no rows, so the cases that ran out of rows succeed. Inputs
        // without raw rows are kept out by the condition above, as they would fail again.
        EXPECT_NO_THROW(loader->preprocess(loadConfig(0, 100)));
    }
}

// The limit of 100 applies to the columns left after skipping: 102 less 1 is 101 and fails, 101
// less 1 is 100 and passes. It holds without a header row too. A file with nothing but a byte
// order mark counts as empty, which has a different message from a file whose rows were all
// skipped.
INSTANTIATE_TEST_SUITE_P(Csv, PreprocessFailures,
    testing::Values(PreprocessFailure { "HundredColumns", headerOf(100), loadConfig(), {} },
        PreprocessFailure {
            "HundredOneColumns", headerOf(101), loadConfig(), u"too many columns"_s },
        PreprocessFailure {
            "HundredOneAfterSkippingOne", headerOf(102), loadConfig(0, 1), u"too many columns"_s },
        PreprocessFailure { "HundredAfterSkippingOne", headerOf(101), loadConfig(0, 1), {} },
        PreprocessFailure {
            "HundredOneUnknown", headerOf(101), loadConfig(0, 0, false), u"too many columns"_s },
        PreprocessFailure { "EmptyFile", "", loadConfig(), u"the file is empty"_s },
        PreprocessFailure { "BomOnlyFile", "\xEF\xBB\xBF", loadConfig(), u"the file is empty"_s },
        PreprocessFailure {
            "AllRowsSkipped", "a\nb", loadConfig(2), u"no rows left after the skipped rows"_s },
        PreprocessFailure { "SkipBeyondTheEnd", "a\nb", loadConfig(1000),
            u"no rows left after the skipped rows"_s }),
    [](const auto &info) { return std::string(info.param.name); });

// The column check throws only after the results are stored, so the 101 names and the one data row
// can still be read. Moving the check ahead of the assignments would break this.
TEST(CsvPreprocess, TooManyColumnsKeepsWhatItSet)
{
    const auto loader = loadedCsv(headerOf(101) + "1\n");
    EXPECT_THROW(loader->preprocess(loadConfig()), ProcessorError);
    EXPECT_EQ(loader->headerNames().size(), 101);
    EXPECT_EQ(loader->dataRowCount(), 1);
}

TEST(CsvPreprocess, RepeatedPreprocessStartsFromRawRows)
{
    const auto loader = loadedCsv("a,b\n1,2\n3,4\n");
    // Drops the row a,b and the first column, leaving 2 as the header and 4 as data. The next call
    // must see all three rows and both columns again, which it could not if skipping altered the
    // raw rows.
    loader->preprocess(loadConfig(1, 1));
    EXPECT_EQ(loader->headerNames(), QStringList { u"2"_s });
    loader->preprocess(loadConfig(0, 0, false));
    EXPECT_EQ(loader->headerNames(), (QStringList { u"unknown"_s, u"unknown"_s }));
    EXPECT_EQ(loader->dataRowCount(), 3);
    EXPECT_EQ(loader->rawRows().rowCount(), 3);
}

TEST(CsvLoad, MalformedUtf8FailsAndLeavesTheLoaderUsable)
{
    // The byte C3 opens a two-byte sequence, but the parenthesis after it is not a continuation
    // byte. The valid first line must not survive as a partial result: the raw rows stay empty,
    // and the later calls throw or return nothing.
    CsvProcessorService loader(ByteStream::fromBytes("a,b\n\xC3(,x\n"));
    try {
        runTask(loader.load());
        FAIL() << "load succeeded";
    } catch (const ProcessorError &error) {
        EXPECT_EQ(error.text(), u"the file is not valid UTF-8"_s);
    }
    EXPECT_EQ(loader.rawRows().rowCount(), 0);
    EXPECT_THROW(loader.preprocess(loadConfig()), ProcessorError);
    EXPECT_TRUE(loader.tableColumns().empty());
    EXPECT_TRUE(loader.simpleBuild().empty());
}

TEST(CsvLoad, FromAFile)
{
    const QString path = QString::fromUtf8(PLENWICK_BINARY_DIR) + u"/csv_load_test.csv"_s;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("h\r\nx\r\n");
    // Closing flushes the buffered bytes to disk before the loader opens the same path.
    file.close();
    CsvProcessorService loader(ByteStream::fromFile(path));
    runTask(loader.load());
    loader.preprocess(loadConfig());
    EXPECT_EQ(loader.headerNames(), QStringList { u"h"_s });
    EXPECT_EQ(loader.columnData(0), QStringList { u"x"_s });
    file.remove();

    // The stream and loader are built outside EXPECT_THROW, so the error for a missing file has to
    // come from running load, not from naming the path.
    CsvProcessorService missing(ByteStream::fromFile(path + u".missing"_s));
    EXPECT_THROW(runTask(missing.load()), ProcessorError);
}

// tableColumns and columnData.

QByteArray columnOf(const QByteArrayList &cells)
{
    // Cells are joined as they stand, so one that holds a comma must bring its own quotes. An
    // empty cell becomes an empty line, which reads as a row with a single none cell.
    return "h\n" + cells.join('\n') + "\n";
}

struct TypeCase {
    const char *name;
    QByteArray input;
    ColumnType type;
};

void PrintTo(const TypeCase &c, std::ostream *out)
{
    *out << c.name;
}

class TypeCases : public testing::TestWithParam<TypeCase> {};

TEST_P(TypeCases, Guessed)
{
    const auto loader = processorPreprocessedCsv(GetParam().input);
    const ColumnList columns = loader->tableColumns();
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(columns[0]->type, GetParam().type);
    EXPECT_EQ(columns[0]->name, u"h"_s);
}

QByteArrayList repeatedLines(const QByteArray &cell, int count)
{
    QByteArrayList cells;
    for (int i = 0; i < count; ++i)
        cells.append(cell);
    return cells;
}

// The guess looks at the first fifty data rows: a word after fifty sevens is row 51 and goes
// unnoticed, while after 49 it is row 50 and makes the column text. Within that range one empty
// cell, quoted or not, is enough for text, and so is having no rows at all. Spaces around a number
// are accepted, but NaN must be spelled with its capitals.
INSTANTIATE_TEST_SUITE_P(Csv, TypeCases,
    testing::Values(
        TypeCase { "Numbers", columnOf({ "1", "2.5", "-3", ".5", "5.", "1e3", "+2E-2" }),
            ColumnType::number },
        TypeCase {
            "NaNAndInfinity", columnOf({ "NaN", "-Infinity", "+Infinity" }), ColumnType::number },
        TypeCase { "SurroundingSpaces", columnOf({ " 2.5 ", "\"\t7\"" }), ColumnType::number },
        TypeCase { "AWord", columnOf({ "1", "x", "3" }), ColumnType::text },
        TypeCase { "ThousandsSeparator", columnOf({ "\"1,000\"" }), ColumnType::text },
        TypeCase { "LowerCaseNan", columnOf({ "nan" }), ColumnType::text },
        TypeCase { "EmptyCellAmongNumbers", columnOf({ "1", "", "3" }), ColumnType::text },
        TypeCase { "QuotedEmptyCell", columnOf({ "1", "\"\"" }), ColumnType::text },
        TypeCase { "RowTooShort", "h,g\n1,2\n3\n", ColumnType::number },
        TypeCase { "NoDataRows", "h\n", ColumnType::text },
        TypeCase { "WordAfterFiftyNumbers",
            columnOf(repeatedLines("7", 50) + QByteArrayList { "word" }), ColumnType::number },
        TypeCase { "WordAtFifty", columnOf(repeatedLines("7", 49) + QByteArrayList { "word" }),
            ColumnType::text },
        TypeCase { "Dates", columnOf({ "2024-01-02" }), ColumnType::text }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CsvTableColumns, OnePerHeaderWithFreshIds)
{
    const auto loader = processorPreprocessedCsv("a,b,c\n1,x\n");
    const ColumnList columns = loader->tableColumns();
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0]->name, u"a"_s);
    EXPECT_EQ(columns[0]->type, ColumnType::number);
    EXPECT_EQ(columns[1]->type, ColumnType::text);
    EXPECT_EQ(columns[2]->type, ColumnType::text); // the row has no cell there
    for (const ColumnPtr &column : columns) {
        EXPECT_EQ(column->id.size(), 6);
        EXPECT_FALSE(column->formula);
        EXPECT_FALSE(column->extra);
        EXPECT_TRUE(column->value.isEmpty());
        EXPECT_TRUE(column->format.isEmpty());
        EXPECT_TRUE(column->locale.isEmpty());
    }
    EXPECT_NE(columns[0]->id, columns[1]->id);
}

TEST(CsvColumnData, FirstFiftyRowsAsTexts)
{
    QByteArray input = "a,b\n";
    // Row 3 is written as "3" with no second cell, and row 4 as "4," with an unquoted empty one.
    // Both must come out as empty texts so that list positions still match row numbers. Sixty rows
    // go past the fifty that columnData returns.
    for (int i = 0; i < 60; ++i)
        input += QByteArray::number(i) + (i == 3 ? "\n" : i == 4 ? ",\n" : ",v\n");
    const auto loader = processorPreprocessedCsv(input);
    const QStringList first = loader->columnData(0);
    ASSERT_EQ(first.size(), 50);
    EXPECT_EQ(first.front(), u"0"_s);
    EXPECT_EQ(first.back(), u"49"_s);
    const QStringList second = loader->columnData(1);
    ASSERT_EQ(second.size(), 50);
    EXPECT_EQ(second[2], u"v"_s);
    EXPECT_EQ(second[3], u""_s); // no cell
    EXPECT_EQ(second[4], u""_s); // none
    // A column index beyond every row is not an error: it gives one empty text per row. The length
    // follows the rows available, up to fifty, so the two-row input below gives two texts without
    // padding.
    EXPECT_EQ(loader->columnData(7), QStringList(50, u""_s));
    EXPECT_EQ(
        processorPreprocessedCsv("a\n1\n2\n")->columnData(0), (QStringList { u"1"_s, u"2"_s }));
}

// simpleBuild.

TEST(CsvSimpleBuild, TextsWithNoneAsEmptyAndUnnamedSlotsNone)
{
    // The first row has three cells for two names: its unquoted empty cell turns into an empty
    // text, but the x in the third slot is replaced by none because no header names it. The second
    // row has one cell and stays one value long, not padded to the header's width.
    const auto loader = processorPreprocessedCsv("a,b\n1,,x\n\"\"\n");
    const auto rows = loader->simpleBuild();
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].values.size(), 3u);
    EXPECT_TRUE(rows[0].values[0].identical(u"1"_s));
    EXPECT_TRUE(rows[0].values[1].identical(u""_s));
    EXPECT_TRUE(rows[0].values[2].isNone()); // beyond the header names
    ASSERT_EQ(rows[1].values.size(), 1u);
    EXPECT_TRUE(rows[1].values[0].identical(u""_s));
    EXPECT_TRUE(rows[0].context.empty());
    EXPECT_TRUE(rows[0].rawCells.empty());
}

} // namespace
