// The build converts rows in ranges on several threads; whatever the thread count, the
// rows, the carried cells, the names of the carried columns, the first failure and the
// date templates a build gives its columns are those of one thread.
#include "build_test_support.h"
#include "excel_test_sheet.h"
#include "pipeline/io/csv_processor.h"
#include "platform/parallel_ranges.h"
#include "support/run_task.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

using namespace plenwick;
using namespace plenwick::test;
using namespace Qt::StringLiterals;

namespace {

// CSV and XLSX files are built into rows at several thread counts, and everything a build leaves
// behind must match the run on one thread. A case holds a function that makes a new loader, the
// columns and the settings; buildWith runs it at a given thread count and gathers an Outcome, and
// expectSameOutcome compares two of them. The cases state no expected rows, since the one-thread
// run is the reference. Their inputs place line breaks, bad cells, skipped rows and text dates at
// chosen rows, so that they fall on different sides of the range borders. The tests at the end pin
// down the actual messages, header names and date templates.
std::unique_ptr<ProcessorService> csvLoader(const QByteArray &bytes)
{
    auto loader = std::make_unique<CsvProcessorService>(ByteStream::fromBytes(bytes));
    // The load must finish first, since preprocess works on the loaded file.
    runTask(loader->load());
    loader->preprocess(LoadTableConfig());
    return loader;
}

// A CSV file: the header line, then `rows` lines made by `line`.
QByteArray csvOf(const QByteArray &header, int rows, const std::function<QByteArray(int)> &line)
{
    // Row numbers given to the line function leave the header out, so row 0 is the file's second
    // line. Each line gets its newline here; a line break inside a field has to be quoted by the
    // line function.
    QByteArray bytes = header + "\n";
    for (int r = 0; r < rows; ++r)
        bytes += line(r) + "\n";
    return bytes;
}

// Returns bytes so that + joins them to a literal; an int added to a string literal would move the
// pointer instead of appending digits.
QByteArray parallelBuildNumber(int value)
{
    return QByteArray::number(value);
}

// One pipeline column together with the file column that feeds it. The id is used twice, for the
// column itself and as the key of its mapping, which is how the build finds one from the other.
struct Mapped {
    QString id;
    ColumnType type;
    QString format;
    MapColumnConfig mapping;
};

struct ParallelCase {
    const char *name;
    // A function and not a loader, because each run needs its own: a build may give the file back,
    // after which that loader cannot build again.
    std::function<std::unique_ptr<ProcessorService>()> loader;
    std::vector<Mapped> columns;
    // When set, the file's columns without a mapping travel with the rows as raw cells, and their
    // names are returned in the config's extraHeaders.
    bool keepUnmapped = false;
    std::optional<int64_t> limit;
};

void PrintTo(const ParallelCase &c, std::ostream *out)
{
    *out << c.name;
}

// Everything a build leaves behind.
struct Outcome {
    // Stays empty when the build throws, since the assignment is then never reached.
    std::vector<TableRow> rows;
    // Taken after a failure too, so the names noted by a build that stopped are compared as well.
    QStringList extraHeaders;
    QString failure; // null when the build succeeded
    std::vector<std::pair<QString, QString>> columnFormats; // format and locale by column
};

// With release, the build gives the file's memory back as it goes (releaseFileOnBuild).
Outcome buildWith(const ParallelCase &c, int threads, bool release = false)
{
    // Declared first and kept until the function returns, so the thread count holds for loading
    // and preprocessing as well as for the build.
    const ParallelismOverride parallelism(threads, 1);
    const std::unique_ptr<ProcessorService> loader = c.loader();
    if (release)
        loader->releaseFileOnBuild();
    // Kept after being handed to the pipeline, because the build writes a found date template and
    // its locale into these same column objects, and they are read back below.
    ColumnList columns;
    RuntimeConfig config;
    config.limit = c.limit;
    for (const Mapped &mapped : c.columns) {
        columns.push_back(column(mapped.id, mapped.type, mapped.format));
        // Keyed by the column's id, in step with the column pushed just above.
        config.mapColumnConfig.set(mapped.id, mapped.mapping);
    }
    const PipelineDetail detail = pipelineOf(columns, c.keepUnmapped);
    Outcome outcome;
    try {
        outcome.rows = loader->build(detail, config);
    } catch (const std::exception &error) {
        outcome.failure = QString::fromUtf8(error.what());
    }
    // The build writes the names into the config it was passed, so they are read from there and
    // not from its result.
    outcome.extraHeaders = config.extraHeaders;
    for (const ColumnPtr &built : columns)
        outcome.columnFormats.emplace_back(built->format, built->locale);
    return outcome;
}

void expectSameOutcome(const Outcome &one, const Outcome &many)
{
    // Compared before the rows, so that differing failures are reported even when the row counts
    // then end the comparison.
    EXPECT_EQ(many.failure, one.failure);
    EXPECT_EQ(many.extraHeaders, one.extraHeaders);
    EXPECT_EQ(many.columnFormats, one.columnFormats);
    // Fatal, as are the size checks inside the loop, because the loops index both sides by the
    // sizes of the one-thread outcome.
    ASSERT_EQ(many.rows.size(), one.rows.size());
    for (size_t r = 0; r < one.rows.size(); ++r) {
        const TableRow &expected = one.rows[r];
        const TableRow &actual = many.rows[r];
        ASSERT_EQ(actual.values.size(), expected.values.size()) << "row " << r;
        for (size_t i = 0; i < expected.values.size(); ++i)
            EXPECT_TRUE(actual.values[i].identical(expected.values[i]))
                << "row " << r << " cell " << i << ": "
                << actual.values[i].defaultText().toStdString() << " vs "
                << expected.values[i].defaultText().toStdString();
        ASSERT_EQ(actual.rawCells.size(), expected.rawCells.size()) << "row " << r;
        for (size_t i = 0; i < expected.rawCells.size(); ++i) {
            EXPECT_EQ(actual.rawCells[i].kind, expected.rawCells[i].kind);
            EXPECT_EQ(actual.rawCells[i].cell, expected.rawCells[i].cell);
            EXPECT_TRUE(actual.rawCells[i].value.identical(expected.rawCells[i].value));
        }
    }
}

// The names become part of the test names, so they must be unique within a list and made of
// letters, digits and underscores.
std::string caseName(const testing::TestParamInfo<ParallelCase> &info)
{
    return info.param.name;
}

class ParallelBuildCases : public testing::TestWithParam<ParallelCase> {};

TEST_P(ParallelBuildCases, SameOutcomeForOneThreeAndEightThreads)
{
    const Outcome one = buildWith(GetParam(), 1);
    // Both counts divide the 24 rows evenly, into ranges of 8 and of 3 rows, so their borders fall
    // at different places.
    for (const int threads : { 3, 8 }) {
        // Names the thread count in failure messages. A fatal check inside expectSameOutcome
        // leaves only that function, so the remaining counts are still tried.
        SCOPED_TRACE(threads);
        expectSameOutcome(one, buildWith(GetParam(), threads));
    }
    // One thread is run again here, because giving the memory back must not change the result even
    // without ranges working side by side.
    for (const int threads : { 1, 8 }) {
        SCOPED_TRACE("giving the file back, threads: " + std::to_string(threads));
        expectSameOutcome(one, buildWith(GetParam(), threads, true));
    }
}

// Matches the dates that orderLine writes, with day and month in two digits.
const QString parallelBuildDmy = u"{::dd}/{::MM}/{::yyyy}"_s;

// 24 rows: at 3 threads the ranges start at rows 0, 8 and 16; at 8 threads every 3 rows.
constexpr int rows = 24;

// Row 9 gives name1,9.5,10/03/2024. The name repeats every four rows, and the day runs from 01 to
// 28, so every date exists in March.
QByteArray orderLine(int r)
{
    return "name" + parallelBuildNumber(r % 4) + "," + parallelBuildNumber(r) + ".5,"
        + QByteArray::number(1 + r % 28).rightJustified(2, '0') + "/03/2024";
}

INSTANTIATE_TEST_SUITE_P(Csv, ParallelBuildCases,
    testing::Values(ParallelCase { "QuotedLineBreaksStraddleRanges",
                        [] {
                            // Each row covers three lines of the file, with a comma and doubled
                            // quotes in the field, so a range that simply started after the
                            // nearest line break could begin in the middle of a text.
                            return csvLoader(csvOf("note,n", rows, [](int r) {
                                return "\"line " + parallelBuildNumber(r)
                                    + "\nnext\r\nlast, \"\"quoted\"\"\"," + parallelBuildNumber(r);
                            }));
                        },
                        { { u"note"_s, ColumnType::text, {}, mapping(0) },
                            { u"n"_s, ColumnType::number, {}, mapping(1) } } },
        // The scan itself is split where rows start: line ends of each kind, with the other
        // kinds as field text; a quoted field over most of the file; lenient quoting; a byte
        // order mark; a quote left open at the end.
        ParallelCase { "CrLfRowsWithBareCrAndLfInTexts",
            [] {
                // Row 0 is a, CR, b0, LF, c and then the number, closed by CR LF. The lone CR and
                // the lone LF are both part of the note.
                QByteArray bytes = "\xEF\xBB\xBFnote,n\r\n";
                for (int r = 0; r < rows; ++r)
                    bytes += "a\rb" + parallelBuildNumber(r) + "\nc," + parallelBuildNumber(r)
                        + "\r\n";
                return csvLoader(bytes);
            },
            { { u"note"_s, ColumnType::text, {}, mapping(0) },
                { u"n"_s, ColumnType::number, {}, mapping(1) } } },
        ParallelCase { "CrRows",
            [] {
                // Here a lone CR ends a row, while the CR LF stands inside the quotes. Of the
                // three quotes after the number, the first two make one quote character and the
                // third closes the field.
                QByteArray bytes = "note,n\r";
                for (int r = 0; r < rows; ++r)
                    bytes += "\"x\r\n" + parallelBuildNumber(r) + "\"\"\"," + parallelBuildNumber(r)
                        + "\r";
                return csvLoader(bytes);
            },
            { { u"note"_s, ColumnType::text, {}, mapping(0) },
                { u"n"_s, ColumnType::number, {}, mapping(1) } } },
        ParallelCase { "AQuotedFieldOverMostOfTheFile",
            [] {
                // There are only three data rows, and the second field of the first one takes up
                // nearly all the bytes. Almost any place where the scan is split lies inside those
                // quotes, and the line breaks and commas seen there separate nothing. The last row
                // has no line break after it.
                QByteArray bytes = "note,n\n1,\"";
                for (int r = 0; r < rows; ++r)
                    bytes += "in, \"\"quotes\"\"\n" + parallelBuildNumber(r) + ",\n";
                bytes += "\"\n2,x\n3,y";
                return csvLoader(bytes);
            },
            { { u"note"_s, ColumnType::text, {}, mapping(0) },
                { u"n"_s, ColumnType::text, {}, mapping(1) } } },
        ParallelCase { "LenientQuotesAndAnOpenQuoteAtTheEnd",
            [] {
                QByteArray bytes = "note,n\n";
                for (int r = 0; r < rows; ++r)
                    bytes += "\"q" + parallelBuildNumber(r) + "\"rest \"" + parallelBuildNumber(r)
                        + ",x\"y\n";
                bytes += "\"open,\nto the end";
                return csvLoader(bytes);
            },
            { { u"note"_s, ColumnType::text, {}, mapping(0) },
                { u"n"_s, ColumnType::text, {}, mapping(1) } },
            true },
        ParallelCase { "BadNumberInTheFirstRange",
            [] {
                // Rows 1 and 20 lie in the first and the last of three ranges, so two ranges can
                // fail in the same build.
                return csvLoader(csvOf("name,amount,when", rows,
                    [](int r) { return r == 1 || r == 20 ? "x,n/a,01/01/2024" : orderLine(r); }));
            },
            { { u"name"_s, ColumnType::text, {}, mapping(0) },
                { u"amount"_s, ColumnType::number, {}, mapping(1, InvalidOp::stop) } } },
        ParallelCase { "BadNumberInAMiddleRangeAfterABadDateLater",
            [] {
                // The date column stands first in the list, but the bad number in row 12 comes
                // before the bad dates in rows 13 and 22. Converting column by column would meet
                // another failure first than going row by row. At both thread counts rows 12 and
                // 13 share a range, and row 22 lies in a later one.
                return csvLoader(csvOf("name,amount,when", rows, [](int r) {
                    if (r == 12)
                        return QByteArray("x,twelve,01/01/2024");
                    if (r == 13 || r == 22)
                        return QByteArray("x,1,31/02/2024");
                    return orderLine(r);
                }));
            },
            { { u"when"_s, ColumnType::date, parallelBuildDmy, mapping(2, InvalidOp::stopD) },
                { u"amount"_s, ColumnType::number, {}, mapping(1, InvalidOp::stop) } } },
        ParallelCase { "BadDateInTheLastRow",
            [] {
                // The failure sits in row 23, the very end, so the ranges before it hold no bad
                // cell and can all be converted before it is known.
                return csvLoader(csvOf("name,amount,when", rows,
                    [](int r) { return r == rows - 1 ? "x,1,soon" : orderLine(r); }));
            },
            { { u"when"_s, ColumnType::date, parallelBuildDmy, mapping(2) } } },
        ParallelCase { "SkippedRowsInEveryRangeWithALimit",
            [] {
                // Rows 0, 5, 10, 15 and 20 are skipped, so ranges keep different numbers of rows
                // and the kept rows have to be joined without gaps. The same bad cell also feeds
                // the column that would set it to zero.
                return csvLoader(csvOf("name,amount,when", rows,
                    [](int r) { return r % 5 == 0 ? "x,none,01/01/2024" : orderLine(r); }));
            },
            { { u"amount"_s, ColumnType::number, {}, mapping(1, InvalidOp::skip) },
                { u"name"_s, ColumnType::text, {}, mapping(0) },
                { u"zero"_s, ColumnType::number, {}, mapping(1, InvalidOp::setZero) } },
            false, 21 },
        ParallelCase { "RepeatedTextsAcrossRanges",
            [] {
                // The first text is the same in all rows and the second takes three values in
                // turn. At 8 threads a range of three rows holds each of them once, so the same
                // texts are met by every range.
                return csvLoader(csvOf("a,b", rows,
                    [](int r) { return "same,\"quoted " + parallelBuildNumber(r % 3) + "\""; }));
            },
            { { u"a"_s, ColumnType::text, {}, mapping(0) },
                { u"b"_s, ColumnType::text, {}, mapping(1) } } },
        // Megabytes, so that whole pages of the file and of its cells are given back while
        // the texts shared per column still look up their first cells' keys.
        ParallelCase { "ManyPagesOfRepeatedAndUniqueTexts",
            [] {
                // The padding runs from 0 to 89 letters, 44.5 on average, so over 30,000 rows it
                // alone comes to about 1.3 MB. The notes differ in every row, while the names take
                // four values and the codes seven. The columns are mapped in another order than
                // the file's.
                return csvLoader(csvOf("name,amount,when,note,code", 30'000, [](int r) {
                    return orderLine(r) + ",\"note " + parallelBuildNumber(r)
                        + " caf\xc3\xa9, \"\"q\"\"\n" + QByteArray(r % 90, 'x') + "\",c"
                        + parallelBuildNumber(r % 7);
                }));
            },
            { { u"note"_s, ColumnType::text, {}, mapping(3) },
                { u"name"_s, ColumnType::text, {}, mapping(0) },
                { u"when"_s, ColumnType::date, parallelBuildDmy, mapping(2) },
                { u"code"_s, ColumnType::text, {}, mapping(4) },
                { u"amount"_s, ColumnType::number, {}, mapping(1) } } },
        ParallelCase { "OnlyAHeader", [] { return csvLoader("a,b\n"); },
            { { u"a"_s, ColumnType::number, {}, mapping(0) } }, true },
        ParallelCase { "OneRow", [] { return csvLoader("a,b\n1,2\n"); },
            { { u"b"_s, ColumnType::number, {}, mapping(1) } }, true },
        ParallelCase { "RaggedLastRowCarriesFewerCells",
            [] {
                // The last row is just 23, without the three further cells of the others, so its
                // count of carried cells is compared apart from theirs.
                return csvLoader(csvOf("a,b,c,d", rows, [](int r) {
                    return r == rows - 1 ? parallelBuildNumber(r)
                                         : parallelBuildNumber(r) + ",b,,d";
                }));
            },
            { { u"a"_s, ColumnType::number, {}, mapping(0) } }, true },
        ParallelCase { "RaggedLastRowMissesAMappedCell",
            [] {
                // The second column is the mapped one, and the last row ends before it.
                return csvLoader(csvOf("a,b", rows, [](int r) {
                    return r == rows - 1 ? parallelBuildNumber(r) : parallelBuildNumber(r) + ",b";
                }));
            },
            { { u"b"_s, ColumnType::text, {}, mapping(1) } } },
        ParallelCase { "FirstKeptRowInALaterRangeNamesTheCarriedColumns",
            [] {
                // Rows 0 to 9 are skipped for their text in a number column, and they are also
                // shorter than the header. The first kept row is 10, in the second of three ranges
                // or the fourth of eight, so the carried columns cannot be named from the first
                // range.
                return csvLoader(csvOf("a,b,c", rows, [](int r) {
                    return r < 10 ? QByteArray("bad,x") : parallelBuildNumber(r) + ",b,c";
                }));
            },
            { { u"a"_s, ColumnType::number, {}, mapping(0, InvalidOp::skip) } }, true },
        ParallelCase { "EveryRowSkipped",
            [] { return csvLoader(csvOf("a,b", rows, [](int) { return "bad,b"; })); },
            { { u"a"_s, ColumnType::number, {}, mapping(0, InvalidOp::skip) } }, true }),
    caseName);

// A date column without template and a number column that stops the build at badRow;
// the date column's only text cell is in textRow.
ParallelCase stopAroundTextDate(const char *name, int textRow, int badRow)
{
    // The function captures its row numbers by value, because it runs long after this call has
    // returned. The name is kept as a pointer, so it has to be a literal or otherwise outlive the
    // case.
    return ParallelCase { name,
        [=] {
            // Both row arguments count from the first data row. The other cells of the date column
            // are numbers, and those of the amount column are all 1, so the two chosen rows alone
            // decide what happens.
            SheetNotes sheet { { "t:when", "t:amount" } };
            for (int r = 0; r < rows; ++r)
                sheet.push_back(
                    { r == textRow ? "t:2019年3月19日" : "n3:" + std::to_string(43500 + r),
                        r == badRow ? "t:bad" : "n:1" });
            return std::unique_ptr<ProcessorService>(preprocessedWorkbook(sheet));
        },
        { { u"when"_s, ColumnType::date, {}, mapping(0, InvalidOp::setEmptyD) },
            { u"amount"_s, ColumnType::number, {}, mapping(1, InvalidOp::stop) } } };
}

INSTANTIATE_TEST_SUITE_P(Xlsx, ParallelBuildCases,
    testing::Values(ParallelCase { "SparseRows",
                        [] {
                            // Rows 1, 5, 9 and so on have no cells at all, and rows 2, 6, 10 and
                            // so on have just an amount. The remaining rows are full, so ranges
                            // begin on different kinds of row.
                            SheetNotes sheet { { "t:name", "t:amount", "t:when" } };
                            for (int r = 0; r < rows; ++r) {
                                if (r % 4 == 1)
                                    sheet.push_back({});
                                else if (r % 4 == 2)
                                    sheet.push_back({ "", "n:" + std::to_string(r) });
                                else
                                    sheet.push_back(
                                        { "t:n" + std::to_string(r % 3), "n:" + std::to_string(r),
                                            "n1:" + std::to_string(43500 + r) });
                            }
                            return std::unique_ptr<ProcessorService>(preprocessedWorkbook(sheet));
                        },
                        { { u"name"_s, ColumnType::text, {}, mapping(0) },
                            { u"amount"_s, ColumnType::number, {}, mapping(1, InvalidOp::setZero) },
                            { u"when"_s, ColumnType::date, {}, mapping(2, InvalidOp::setEmptyD) } },
                        true },
        // A date column without template takes the file's at its first text cell, unless
        // the build stopped before it.
        stopAroundTextDate("StopBeforeTheFirstTextDate", 18, 10),
        stopAroundTextDate("StopAfterTheFirstTextDate", 4, 20),
        stopAroundTextDate("StopAtTheFirstTextDateRow", 12, 12),
        ParallelCase { "TextDatesInEveryRange",
            [] {
                // The text dates are in rows 3, 8, 13, 18 and 23, which puts at least one in each
                // of three ranges. Every range can thus find a template by itself, while the
                // column must end with the same one as on one thread. Row 3 reads as 4 March and
                // row 23 as 24 March, so all of them are real dates.
                SheetNotes sheet { { "t:when" } };
                for (int r = 0; r < rows; ++r)
                    sheet.push_back({ r % 5 == 3 ? "t:2019年3月" + std::to_string(1 + r) + "日"
                                                 : "n3:" + std::to_string(43500 + r) });
                return std::unique_ptr<ProcessorService>(preprocessedWorkbook(sheet));
            },
            { { u"when"_s, ColumnType::date, {}, mapping(0, InvalidOp::setEmptyD) } } }),
    caseName);

TEST(ParallelBuild, TheFirstFailureInFileOrderIsReported)
{
    // The two bad cells hold different words, so the message shows which row was reported. At 8
    // threads row 5 is in the second range and row 17 in the sixth, and the later range may well
    // fail first in time.
    const ParallelCase c { "",
        [] {
            return csvLoader(csvOf("a", rows, [](int r) {
                return r == 5 ? QByteArray("five")
                    : r == 17 ? QByteArray("seventeen")
                              : parallelBuildNumber(r);
            }));
        },
        { { u"a"_s, ColumnType::number, {}, mapping(0) } } };
    EXPECT_EQ(buildWith(c, 8).failure, u"#ERROR: Invald number five(String)"_s);
}

// A loader whose build gave its file back keeps its header names and refuses the rest.
TEST(ParallelBuild, AfterGivingTheFileBackTheLoaderOnlyNamesItsColumns)
{
    const std::unique_ptr<ProcessorService> loader
        = csvLoader(csvOf("name,amount,when", 20'000, orderLine));
    // Has to be asked for before the build, which is what lets the file go.
    loader->releaseFileOnBuild();
    RuntimeConfig config;
    // One column is mapped, yet all three header names are expected afterwards, so the names do
    // not depend on what was built.
    config.mapColumnConfig.set(u"name"_s, mapping(0));
    const PipelineDetail detail = pipelineOf({ column(u"name"_s, ColumnType::text) });
    // Fatal, since the refusals below mean something only after a first build that succeeded.
    ASSERT_EQ(loader->build(detail, config).size(), 20'000u);
    EXPECT_EQ(loader->headerNames(), QStringList({ u"name"_s, u"amount"_s, u"when"_s }));
    const QString refused = u"the file was let go after its rows were built; load it again"_s;
    // A call that does not throw gives a null text, which differs from the expected message and so
    // fails the check.
    const auto failure = [](const std::function<void()> &call) {
        try {
            call();
        } catch (const std::exception &error) {
            return QString::fromUtf8(error.what());
        }
        return QString();
    };
    // The same pipeline and config as in the build that succeeded, so the file being gone is what
    // makes the difference.
    EXPECT_EQ(failure([&] { loader->build(detail, config); }), refused);
    EXPECT_EQ(failure([&] { loader->simpleBuild(); }), refused);
    EXPECT_EQ(failure([&] { loader->columnData(0); }), refused);
    EXPECT_EQ(failure([&] { loader->preprocess(LoadTableConfig()); }), refused);
}

// Three orders of the first text date and the stopping cell, all at 8 threads. The comparison with
// one thread would not notice both runs being wrong alike, so the templates are written out here.
TEST(ParallelBuild, AStopBeforeTheFirstTextDateLeavesTheColumnWithoutTemplate)
{
    // Two null texts: the column starts without format or locale and must be left that way.
    const std::pair<QString, QString> none;
    const std::pair<QString, QString> found { u"{::yyyy}年{::M}月{::d}日"_s, u"zh-CN"_s };
    // The text date in row 18 lies in another range than the bad number in row 10, so a thread may
    // already have read it when the build stops. Its template must still not reach the column.
    EXPECT_EQ(buildWith(stopAroundTextDate("", 18, 10), 8).columnFormats[0], none);
    EXPECT_EQ(buildWith(stopAroundTextDate("", 4, 20), 8).columnFormats[0], found);
    // Date and bad number share row 12. The date column comes first in the list, so its cell is
    // taken before the amount stops the build, and the template stays.
    EXPECT_EQ(buildWith(stopAroundTextDate("", 12, 12), 8).columnFormats[0], found);
}

} // namespace
