/*
 * Checks what the CSV loader's build makes of a file: converted cells, rows dropped or builds
 * stopped by the invalid-cell rule, the row limit, and the raw cells and header names kept for
 * unmapped fields. The tests share one path: preprocessedCsv loads bytes from memory and applies
 * the default table settings, a pipeline names the input columns, a RuntimeConfig maps them by id
 * to file positions, and build returns the rows. build also writes to the config, whose
 * extraHeaders several tests read afterwards.
 */
#include "build_test_support.h"
#include "pipeline/io/csv_processor.h"
#include "pipeline/io/processor_error.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace plenwick;
using namespace plenwick::test;
using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<CsvProcessorService> preprocessedCsv(const QByteArray &bytes)
{
    auto loader = std::make_unique<CsvProcessorService>(ByteStream::fromBytes(bytes));
    // The load is run to its end before preprocess, and build comes only after both. With the
    // default settings the first line becomes the header, so "h\n5\n" leaves one row to build.
    runTask(loader->load());
    loader->preprocess(LoadTableConfig());
    return loader;
}

// One cell of the file (header "h", then the cell) converted for one input column.
struct CsvBuildCellCase {
    const char *name;
    QByteArray cell; // as written in the file
    ColumnType type;
    QString format;
    // No value behaves like stop: the first bad cell ends the build.
    std::optional<InvalidOp> invalidOp;
    BuildOutcome outcome;
};

void PrintTo(const CsvBuildCellCase &c, std::ostream *out)
{
    *out << c.name;
}

class CellCases : public testing::TestWithParam<CsvBuildCellCase> {};

TEST_P(CellCases, ConvertedOrHandled)
{
    const CsvBuildCellCase &c = GetParam();
    const auto loader = preprocessedCsv("h\n" + c.cell + "\n");
    expectBuildOutcome(*loader, c.type, c.format, c.invalidOp, c.outcome);
}

// Reads 05/03/2024 as 5 March 2024; with day and month swapped the same text would be 3 May, so
// the case tells the orders apart.
const QString dmy = u"{::dd}/{::MM}/{::yyyy}"_s;

// An unquoted empty cell is none and gives empty text even under stop, while a quoted empty one is
// a text that fails as a number. Error texts are compared whole, so a change of wording in the
// loader has to be made here too. Rules ending in D are the ones the date columns use.
INSTANTIATE_TEST_SUITE_P(Csv, CellCases,
    testing::Values(CsvBuildCellCase { "Number", "12.5", ColumnType::number, {}, {}, gives(12.5) },
        CsvBuildCellCase {
            "NumberWithSpaces", "\" -1e3 \"", ColumnType::number, {}, {}, gives(-1000.0) },
        CsvBuildCellCase { "NumberInvalidNoOp", "n/a", ColumnType::number, {}, {},
            fails(u"#ERROR: Invald number n/a(String)"_s) },
        CsvBuildCellCase { "NumberInvalidStop", "n/a", ColumnType::number, {}, InvalidOp::stop,
            fails(u"#ERROR: Invald number n/a(String)"_s) },
        CsvBuildCellCase {
            "NumberInvalidSkip", "n/a", ColumnType::number, {}, InvalidOp::skip, dropsTheRow() },
        CsvBuildCellCase { "NumberInvalidSetEmpty", "n/a", ColumnType::number, {},
            InvalidOp::setEmpty, gives(u""_s) },
        CsvBuildCellCase {
            "NumberInvalidSetZero", "n/a", ColumnType::number, {}, InvalidOp::setZero, gives(0.0) },
        CsvBuildCellCase {
            "NumberNoneIsEmpty", "", ColumnType::number, {}, InvalidOp::stop, gives(u""_s) },
        CsvBuildCellCase { "NumberQuotedEmptyIsInvalid", "\"\"", ColumnType::number, {},
            InvalidOp::stop, fails(u"#ERROR: Invald number (String)"_s) },
        CsvBuildCellCase { "Date", "2023-05-01T10:20:30", ColumnType::date, {}, {},
            gives(local(2023, 5, 1, 10, 20, 30)) },
        CsvBuildCellCase { "DateWithFormat", "05/03/2024", ColumnType::date, dmy, InvalidOp::stopD,
            gives(local(2024, 3, 5)) },
        CsvBuildCellCase { "DateInvalidNoOp", "31/02/2020", ColumnType::date, {}, {},
            fails(u"#ERROR: Invalid date 31/02/2020(String)"_s) },
        CsvBuildCellCase { "DateInvalidStopD", "31/02/2020", ColumnType::date, {}, InvalidOp::stopD,
            fails(u"#ERROR: Invalid date 31/02/2020(String)"_s) },
        CsvBuildCellCase {
            "DateInvalidSkipD", "soon", ColumnType::date, dmy, InvalidOp::skipD, dropsTheRow() },
        CsvBuildCellCase { "DateInvalidSetEmptyD", "soon", ColumnType::date, {},
            InvalidOp::setEmptyD, gives(u""_s) },
        CsvBuildCellCase {
            "DateNoneIsEmpty", "", ColumnType::date, {}, InvalidOp::stopD, gives(u""_s) },
        // Fractional seconds of this many digits once ended the program inside the date engine.
        CsvBuildCellCase { "DateFractionOfManyDigits", "07." + QByteArray(40, '1'),
            ColumnType::date, u"{::ss}.{::SSS}"_s, InvalidOp::setEmptyD, gives(u""_s) },
        CsvBuildCellCase { "Text", "12.50", ColumnType::text, {}, {}, gives(u"12.50"_s) },
        CsvBuildCellCase { "TextQuotedEmpty", "\"\"", ColumnType::text, {}, {}, gives(u""_s) },
        CsvBuildCellCase { "TextNone", "", ColumnType::text, {}, {}, gives(u""_s) }),
    [](const auto &info) { return std::string(info.param.name); });

// A row without a cell at the mapped position fails like a conversion.
struct MissingCellCase {
    const char *name;
    std::optional<InvalidOp> invalidOp;
    qsizetype rows; // rows built; -1: the build fails
};

class MissingCellCases : public testing::TestWithParam<MissingCellCase> {};

TEST_P(MissingCellCases, HandledByInvalidOp)
{
    // The second data row is just "3", so it has nothing at position 1, where b is mapped. The
    // error counts from one and leaves out the header: position 1 is cell 2, and the line "3" is
    // row 2.
    const auto loader = preprocessedCsv("a,b\n1,2\n3\n");
    const PipelineDetail detail = pipelineOf({ column(u"b"_s, ColumnType::number) });
    RuntimeConfig config;
    config.mapColumnConfig.set(u"b"_s, mapping(1, GetParam().invalidOp));
    if (GetParam().rows < 0) {
        try {
            loader->build(detail, config);
            FAIL() << "the build succeeded";
        } catch (const ProcessorError &error) {
            EXPECT_EQ(error.text(), u"#ERROR: Missing cell 2 in row 2"_s);
        }
        return;
    }
    EXPECT_EQ(qsizetype(loader->build(detail, config).size()), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(Csv, MissingCellCases,
    testing::Values(MissingCellCase { "Stop", InvalidOp::stop, -1 },
        MissingCellCase { "None", std::nullopt, -1 },
        MissingCellCase { "Skip", InvalidOp::skip, 1 },
        MissingCellCase { "SetEmpty", InvalidOp::setEmpty, 2 },
        MissingCellCase { "SetZero", InvalidOp::setZero, 2 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CsvBuild, OneValuePerInputColumnInInputOrder)
{
    const auto loader = preprocessedCsv("a,b,c\n1,x,3\n");
    // Neither in the file's order nor fully mapped: c comes before a, and "none" has no mapping.
    // The values must follow this list, with a place even for the unmapped column.
    const PipelineDetail detail = pipelineOf({ column(u"c"_s, ColumnType::number),
        column(u"none"_s, ColumnType::text), column(u"a"_s, ColumnType::text) });
    RuntimeConfig config;
    config.mapColumnConfig.set(u"a"_s, mapping(0));
    config.mapColumnConfig.set(u"c"_s, mapping(2));
    const auto rows = loader->build(detail, config);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].values.size(), 3u);
    EXPECT_TRUE(rows[0].values[0].identical(3.0));
    EXPECT_TRUE(rows[0].values[1].identical(u""_s)); // no mapping
    EXPECT_TRUE(rows[0].values[2].identical(u"1"_s));
    EXPECT_TRUE(rows[0].context.empty());
    EXPECT_TRUE(rows[0].rawCells.empty());
    EXPECT_TRUE(config.extraHeaders.isEmpty());
}

TEST(CsvBuild, DisabledOrUnmappedColumnsGiveEmptyTextWithoutConverting)
{
    const auto loader = preprocessedCsv("a\nword\n");
    const PipelineDetail detail = pipelineOf(
        { column(u"off"_s, ColumnType::number), column(u"minus"_s, ColumnType::number) });
    RuntimeConfig config;
    // The cell "word" is no number and the rule is stop, so trying to convert it would throw;
    // getting a row at all shows that neither a disabled mapping nor position -1 reads the cell.
    config.mapColumnConfig.set(u"off"_s, mapping(0, InvalidOp::stop, false));
    config.mapColumnConfig.set(u"minus"_s, mapping(-1, InvalidOp::stop));
    const auto rows = loader->build(detail, config);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].values[0].identical(u""_s));
    EXPECT_TRUE(rows[0].values[1].identical(u""_s));
}

// Rows count from 0 after the header, and each holds its own number unless listed:
// numbersWithWords(3, { 1 }) gives the lines n, 0, word, 2.
QByteArray numbersWithWords(int rows, const std::vector<int> &wordRows)
{
    QByteArray input = "n\n";
    for (int i = 0; i < rows; ++i) {
        const bool word = std::find(wordRows.begin(), wordRows.end(), i) != wordRows.end();
        input += (word ? QByteArray("word") : QByteArray::number(i)) + "\n";
    }
    return input;
}

struct LimitCase {
    const char *name;
    std::optional<int64_t> limit;
    size_t rows;
};

class LimitCases : public testing::TestWithParam<LimitCase> {};

// 20 rows; rows 1, 4 and 8 hold words and are skipped.
TEST_P(LimitCases, CountsDroppedRows)
{
    // The limit counts rows read, not rows kept: limit 10 takes rows 0 to 9 and loses three,
    // leaving 7, and limit 2 takes rows 0 and 1 and keeps only row 0. Without a limit 20 - 3 = 17
    // remain.
    const auto loader = preprocessedCsv(numbersWithWords(20, { 1, 4, 8 }));
    const PipelineDetail detail = pipelineOf({ column(u"n"_s, ColumnType::number) });
    RuntimeConfig config;
    config.limit = GetParam().limit;
    config.mapColumnConfig.set(u"n"_s, mapping(0, InvalidOp::skip));
    EXPECT_EQ(loader->build(detail, config).size(), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(Csv, LimitCases,
    testing::Values(LimitCase { "NoLimit", std::nullopt, 17 }, LimitCase { "Ten", 10, 7 },
        LimitCase { "One", 1, 1 }, LimitCase { "Two", 2, 1 }, LimitCase { "Zero", 0, 0 },
        LimitCase { "Negative", -5, 0 }, LimitCase { "BeyondTheRows", 1000, 17 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CsvBuild, LimitStopsBeforeALaterInvalidCell)
{
    const auto loader = preprocessedCsv(numbersWithWords(5, { 3 }));
    const PipelineDetail detail = pipelineOf({ column(u"n"_s, ColumnType::number) });
    RuntimeConfig config;
    // Rows 0, 1 and 2 use up the limit, so the word in row 3 does not get to trigger its stop
    // rule.
    config.limit = 3;
    config.mapColumnConfig.set(u"n"_s, mapping(0, InvalidOp::stop));
    EXPECT_EQ(loader->build(detail, config).size(), 3u);
}

TEST(CsvBuild, SkippedRowsStopConvertingTheirRemainingColumns)
{
    // The second column would stop the build, but the row is already dropped.
    const auto loader = preprocessedCsv("a,b\nword,word\n1,2\n");
    const PipelineDetail detail
        = pipelineOf({ column(u"a"_s, ColumnType::number), column(u"b"_s, ColumnType::number) });
    RuntimeConfig config;
    config.mapColumnConfig.set(u"a"_s, mapping(0, InvalidOp::skip));
    config.mapColumnConfig.set(u"b"_s, mapping(1, InvalidOp::stop));
    const auto rows = loader->build(detail, config);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].values[1].identical(2.0));
}

// keepUnmapped: raw cells and extra header names.

std::vector<Value> rawValues(const TableRow &row)
{
    std::vector<Value> values;
    // Takes the cells as they are held and ignores repeat, so a run of trailing empties would
    // count as one value; in the rows checked this way the last unmapped field is filled, or there
    // is none.
    for (const RawCell &cell : row.rawCells) {
        EXPECT_EQ(cell.kind, 2);
        values.push_back(cell.value);
    }
    return values;
}

TEST(CsvKeepUnmapped, RawCellsAndExtraHeadersFromTheFirstKeptRow)
{
    // Positions 2 and 3 stay unmapped, so the first row carries none and "3". The second row is
    // kept although it starts with a word, because a is a text column, so rows[2] is the y line:
    // its 5, 6 and 7 sit at positions 2, 3 and 4.
    const auto loader = preprocessedCsv("a,b,c,d\nx,1,,3\nword,1,2,3\ny,4,5,6,7\nz,8\n");
    const PipelineDetail detail
        = pipelineOf({ column(u"b"_s, ColumnType::number), column(u"off"_s, ColumnType::text),
                         column(u"a"_s, ColumnType::text) },
            true);
    RuntimeConfig config;
    config.mapColumnConfig.set(u"b"_s, mapping(1, InvalidOp::setZero));
    config.mapColumnConfig.set(u"off"_s, mapping(2, {}, false)); // disabled: stays unmapped
    config.mapColumnConfig.set(u"a"_s, mapping(0));
    // A name from before, which the build must replace: the expected list holds just c and d.
    config.extraHeaders = { u"left over"_s };

    const auto rows = loader->build(detail, config);
    EXPECT_EQ(config.extraHeaders, (QStringList { u"c"_s, u"d"_s }));
    ASSERT_EQ(rows.size(), 4u);
    const auto first = rawValues(rows[0]);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_TRUE(first[0].isNone()); // an unquoted empty cell stays none
    EXPECT_TRUE(first[1].identical(u"3"_s));
    EXPECT_EQ(rawValues(rows[2]).size(), 3u); // a longer row carries its extra cell
    EXPECT_TRUE(rawValues(rows[2])[2].identical(u"7"_s));
    EXPECT_TRUE(rawValues(rows[3]).empty()); // a shorter row has none to carry

    // Building again ("Next" pressed twice) names the columns once.
    loader->build(detail, config);
    EXPECT_EQ(config.extraHeaders, (QStringList { u"c"_s, u"d"_s }));
}

TEST(CsvKeepUnmapped, NamesComeFromTheFirstKeptRowNotTheFirstRow)
{
    // The first data row is skipped and has just one cell; taken from it, the list would be empty
    // instead of b and c.
    const auto loader = preprocessedCsv("a,b,c\nword\n1,2,3\n");
    const PipelineDetail detail = pipelineOf({ column(u"a"_s, ColumnType::number) }, true);
    RuntimeConfig config;
    config.mapColumnConfig.set(u"a"_s, mapping(0, InvalidOp::skip));
    const auto rows = loader->build(detail, config);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(config.extraHeaders, (QStringList { u"b"_s, u"c"_s }));
}

TEST(CsvKeepUnmapped, PositionsBeyondTheHeaderAreUnknown)
{
    // The row has two cells under a header of one, so position 1 has no header name to take.
    const auto loader = preprocessedCsv("a\n1,2\n");
    const PipelineDetail detail = pipelineOf({ column(u"a"_s, ColumnType::text) }, true);
    RuntimeConfig config;
    config.mapColumnConfig.set(u"a"_s, mapping(0));
    loader->build(detail, config);
    EXPECT_EQ(config.extraHeaders, QStringList { u"unknown"_s });
}

TEST(CsvKeepUnmapped, AFailedBuildKeepsTheNamesItAppended)
{
    const auto loader = preprocessedCsv("a,b\n1,x\nword,y\n");
    const PipelineDetail detail = pipelineOf({ column(u"a"_s, ColumnType::number) }, true);
    RuntimeConfig config;
    // The first row is built and adds the name b before "word" stops the build. The name stays in
    // the config after the throw, and the next build starts the list afresh rather than adding a
    // second b.
    config.mapColumnConfig.set(u"a"_s, mapping(0, InvalidOp::stop));
    EXPECT_THROW(loader->build(detail, config), ProcessorError);
    EXPECT_EQ(config.extraHeaders, QStringList { u"b"_s });
    EXPECT_THROW(loader->build(detail, config), ProcessorError);
    EXPECT_EQ(config.extraHeaders, QStringList { u"b"_s });
}

struct TrailingRunCase {
    const char *name;
    const char *line; // the data row under the header "a,b,c,d,e,f"
    size_t held; // raw cells held
    uint32_t lastRepeat;
    bool lastIsNone;
};

void PrintTo(const TrailingRunCase &c, std::ostream *out)
{
    *out << c.name;
}

class CsvTrailingRuns : public testing::TestWithParam<TrailingRunCase> {};

// A row's trailing empty fields of one kind are held once, with the length of their run; what
// the row stands for is every field as before.
TEST_P(CsvTrailingRuns, AreHeldOnce)
{
    const TrailingRunCase &c = GetParam();
    const auto loader = preprocessedCsv(QByteArray("a,b,c,d,e,f\n") + c.line + "\n");
    // Mapping a and d leaves b, c, e and f as raw positions 0 to 3; the mapped d lies between c
    // and e but does not break a run.
    const PipelineDetail detail
        = pipelineOf({ column(u"a"_s, ColumnType::text), column(u"d"_s, ColumnType::text) }, true);
    RuntimeConfig config;
    config.mapColumnConfig.set(u"a"_s, mapping(0));
    config.mapColumnConfig.set(u"d"_s, mapping(3));
    const auto rows = loader->build(detail, config);
    ASSERT_EQ(rows.size(), 1u);
    const SlimVector<RawCell> &cells = rows[0].rawCells;
    EXPECT_EQ(rawPositionCount(cells), 4u); // the six fields but the two mapped ones
    ASSERT_EQ(cells.size(), c.held);
    EXPECT_EQ(cells.back().repeat, c.lastRepeat);
    EXPECT_EQ(cells.back().value.isNone(), c.lastIsNone);
    EXPECT_TRUE(rawCellAt(cells, 0)->value.identical(u"1"_s));
    // Positions are counted with the repeats, so with four of them 4 is the first past the end,
    // and the lookup gives null.
    EXPECT_EQ(rawCellAt(cells, 4), nullptr);
}

// In "x,1,,,," the fields c, e and f are unquoted empties, held as one cell with repeat 3 beside
// b, so two are held. Where c is none but e and f are quoted empties, the run is only 2 and three
// are held. Empties followed by a filled field, as in "x,1,,d,,3", stay separate.
INSTANTIATE_TEST_SUITE_P(Csv, CsvTrailingRuns,
    testing::Values(TrailingRunCase { "unquotedEmptiesAcrossAMappedField", "x,1,,,,", 2, 3, true },
        TrailingRunCase { "quotedEmpties", "x,1,\"\",d,\"\",\"\"", 2, 3, false },
        TrailingRunCase { "aRunTakesOneKindOfEmpty", "x,1,,d,\"\",\"\"", 3, 2, false },
        TrailingRunCase { "aLastEmptyAloneIsACell", "x,1,2,d,3,", 4, 1, true },
        TrailingRunCase { "noEmptyAtTheEnd", "x,1,,d,,3", 4, 1, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CsvKeepUnmapped, OffKeepsNoRawCells)
{
    const auto loader = preprocessedCsv("a,b\n1,2\n");
    // keepUnmapped is left at its default, false, so the unmapped b leaves neither a raw cell nor
    // a header name.
    const PipelineDetail detail = pipelineOf({ column(u"a"_s, ColumnType::text) });
    RuntimeConfig config;
    config.mapColumnConfig.set(u"a"_s, mapping(0));
    const auto rows = loader->build(detail, config);
    EXPECT_TRUE(rows[0].rawCells.empty());
    EXPECT_TRUE(config.extraHeaders.isEmpty());
}

} // namespace
