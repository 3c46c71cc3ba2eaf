#include "pipeline/io/csv_codec.h"
#include "pipeline/io/processor_error.h"
#include "pipeline/io/utf8_input.h"
#include "platform/parallel_ranges.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <random>
#include <span>
#include <vector>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

using Cell = std::optional<QString>; // none: an unquoted empty field
using Rows = std::vector<std::vector<Cell>>;
const Cell none = std::nullopt;

Rows rowsOf(const CsvTable &table)
{
    Rows rows;
    for (qsizetype r = 0; r < table.rowCount(); ++r) {
        std::vector<Cell> cells;
        for (qsizetype c = 0; c < table.cellCount(r); ++c)
            cells.push_back(table.isNone(r, c) ? none : Cell(table.text(r, c)));
        rows.push_back(cells);
    }
    return rows;
}

struct CsvCase {
    const char *name;
    QByteArray input;
    Rows rows;
};

void PrintTo(const CsvCase &c, std::ostream *out)
{
    *out << c.name;
}

class CsvReadCases : public testing::TestWithParam<CsvCase> {};

TEST_P(CsvReadCases, Rows)
{
    const QByteArray input = GetParam().input;
    EXPECT_EQ(rowsOf(readCsv(input, byteOrderMarkLength(input))), GetParam().rows);
}

// Pieces started at a split always read; started at guesses they read or give up (a
// guess fell inside a quoted line end). Either way a text read gives the rows read whole.
void expectSameRowsInPieces(const QByteArray &input, qsizetype start,
    std::span<const qsizetype> cuts, const Rows &whole, int &guessesThatHeld)
{
    const std::optional<CsvTable> split
        = readCsvInPieces(input, start, cuts, CsvPieceStarts::split);
    ASSERT_TRUE(split) << input.toStdString();
    EXPECT_EQ(rowsOf(*split), whole) << input.toStdString();
    if (const std::optional<CsvTable> guessed
        = readCsvInPieces(input, start, cuts, CsvPieceStarts::guessed)) {
        ++guessesThatHeld;
        EXPECT_EQ(rowsOf(*guessed), whole) << input.toStdString();
    }
}

// Read in pieces, with a cut at any one byte or at every byte, a text gives the rows it
// gives read whole.
TEST_P(CsvReadCases, SameRowsReadInPieces)
{
    const QByteArray input = GetParam().input;
    const qsizetype start = byteOrderMarkLength(input);
    std::vector<qsizetype> everyByte;
    int guessesThatHeld = 0;
    for (qsizetype cut = start + 1; cut < input.size(); ++cut) {
        everyByte.push_back(cut);
        const qsizetype cuts[] = { cut };
        SCOPED_TRACE(cut);
        expectSameRowsInPieces(input, start, cuts, GetParam().rows, guessesThatHeld);
    }
    expectSameRowsInPieces(input, start, everyByte, GetParam().rows, guessesThatHeld);
}

INSTANTIATE_TEST_SUITE_P(Csv, CsvReadCases,
    testing::Values(CsvCase { "Lf", "a,b\nc,d", { { u"a"_s, u"b"_s }, { u"c"_s, u"d"_s } } },
        CsvCase { "CrLf", "a,b\r\nc,d", { { u"a"_s, u"b"_s }, { u"c"_s, u"d"_s } } },
        CsvCase { "Cr", "a,b\rc,d", { { u"a"_s, u"b"_s }, { u"c"_s, u"d"_s } } },
        CsvCase { "NoLineEnd", "a,b,c", { { u"a"_s, u"b"_s, u"c"_s } } },
        // The first line end decides; the other sequences are then field text.
        CsvCase {
            "MixedCrLfFirst", "a\r\nb\nc\r\nd\re", { { u"a"_s }, { u"b\nc"_s }, { u"d\re"_s } } },
        CsvCase { "MixedLfFirst", "a\nb\r\nc", { { u"a"_s }, { u"b\r"_s }, { u"c"_s } } },
        CsvCase { "MixedCrFirst", "a\rb\r\nc", { { u"a"_s }, { u"b"_s }, { u"\nc"_s } } },
        // A quoted line break before the first line end does not decide it.
        CsvCase { "QuotedLfInFirstRow", "\"x\ny\",b\r\nc,d\r\ne,f",
            { { u"x\ny"_s, u"b"_s }, { u"c"_s, u"d"_s }, { u"e"_s, u"f"_s } } },
        CsvCase { "QuotedCommaQuoteLineBreak", "id,\"a, \"\"b\"\"\r\nc\"\r\n2,x\r\n",
            { { u"id"_s, u"a, \"b\"\r\nc"_s }, { u"2"_s, u"x"_s } } },
        CsvCase { "DoubledQuotes", "\"\"\"\",\"a\"\"\"", { { u"\""_s, u"a\""_s } } },
        CsvCase { "NoneAndQuotedEmpty", "a,,\"\",\n", { { u"a"_s, none, u""_s, none } } },
        CsvCase { "TrailingCommaAtEnd", "a,", { { u"a"_s, none } } },
        CsvCase { "EmptyLine", "a\n\nb\n", { { u"a"_s }, { none }, { u"b"_s } } },
        CsvCase { "FinalLineEndAddsNoRow", "a,b\r\n", { { u"a"_s, u"b"_s } } },
        CsvCase { "OnlyLineEnd", "\n", { { none } } }, CsvCase { "Empty", "", {} },
        CsvCase { "Bom", "\xEF\xBB\xBFh1,h2\n1,2", { { u"h1"_s, u"h2"_s }, { u"1"_s, u"2"_s } } },
        CsvCase { "BomOnly", "\xEF\xBB\xBF", {} },
        CsvCase { "RaggedRows", "a\nb,c,d\n\ne,f",
            { { u"a"_s }, { u"b"_s, u"c"_s, u"d"_s }, { none }, { u"e"_s, u"f"_s } } },
        CsvCase { "Utf8Text", "\xC3\xA4,\xE2\x82\xAC\n\"\xF0\x9F\x98\x80\"",
            { { u"ä"_s, u"€"_s }, { u"\U0001F600"_s } } },
        // Lenient quoting.
        CsvCase { "QuoteInUnquotedField", "ab\"c,d\"", { { u"ab\"c"_s, u"d\""_s } } },
        CsvCase { "TextAfterClosingQuote", "\"ab\"cd,e\n\"x\"\"y\"z\"w",
            { { u"abcd"_s, u"e"_s }, { u"x\"yz\"w"_s } } },
        CsvCase { "UnclosedQuoteRunsToEnd", "a,\"b,c\nd", { { u"a"_s, u"b,c\nd"_s } } },
        CsvCase { "LoneQuote", "\"", { { u""_s } } },
        CsvCase { "ThreeQuotes", "\"\"\"", { { u"\""_s } } },
        CsvCase { "SpaceBeforeQuote", " \"a\",b", { { u" \"a\""_s, u"b"_s } } },
        CsvCase { "ClosingQuoteBeforeOtherLineEnd", "a\r\n\"b\"\nc\r\nd",
            { { u"a"_s }, { u"b\nc"_s }, { u"d"_s } } }),
    [](const auto &info) { return std::string(info.param.name); });

struct Utf8Case {
    const char *name;
    QByteArray bytes;
    bool valid;
};

class Utf8Cases : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Cases, CheckedStrictly)
{
    if (GetParam().valid)
        EXPECT_NO_THROW(checkUtf8(GetParam().bytes));
    else
        EXPECT_THROW(checkUtf8(GetParam().bytes), ProcessorError);
}

// Checked in pieces of a few bytes on several threads, every case is judged as whole.
TEST_P(Utf8Cases, CheckedStrictlyInPieces)
{
    for (const int threads : { 2, 3, 8 }) {
        const ParallelismOverride parallelism(threads, 1);
        if (GetParam().valid)
            EXPECT_NO_THROW(checkUtf8(GetParam().bytes)) << threads;
        else
            EXPECT_THROW(checkUtf8(GetParam().bytes), ProcessorError) << threads;
    }
}

INSTANTIATE_TEST_SUITE_P(Utf8, Utf8Cases,
    testing::Values(Utf8Case { "Ascii", "a,b\n", true }, Utf8Case { "Empty", "", true },
        Utf8Case { "MultiByte", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", true },
        Utf8Case { "Bom",
            "\xEF\xBB\xBF"
            "a",
            true },
        Utf8Case { "LoneContinuation",
            "a\x80"
            "b",
            false },
        Utf8Case { "BadByte", "a\xFF", false }, Utf8Case { "Truncated", "a\xE2\x82", false },
        Utf8Case { "Overlong", "\xC0\xAF", false }, Utf8Case { "Surrogate", "\xED\xA0\x80", false },
        Utf8Case { "BeyondUnicode", "\xF4\x90\x80\x80", false },
        Utf8Case { "Latin1", "caf\xE9", false },
        Utf8Case { "FourContinuations",
            "ab\xC3\xA4\x80\x80\x80\x80"
            "cd",
            false },
        Utf8Case { "ManySequences",
            "\xF0\x9F\x98\x80\xE2\x82\xAC\xC3\xA4\xF0\x9F\x98\x80"
            "a",
            true },
        Utf8Case { "TruncatedInTheMiddle",
            "\xF0\x9F\x98\x80\xE2\x82"
            "a\xC3\xA4",
            false }),
    [](const auto &info) { return std::string(info.param.name); });

// Sequences cut by the check's chunk boundaries still read as valid, and a bad byte far
// into a large text is still found.
TEST(Utf8, ChunkBoundaries)
{
    for (qsizetype shift = 0; shift < 4; ++shift) {
        QByteArray bytes(qsizetype(1) << 20, 'a');
        bytes.truncate(bytes.size() - shift);
        for (int i = 0; i < 8; ++i)
            bytes += "\xF0\x9F\x98\x80";
        EXPECT_NO_THROW(checkUtf8(bytes)) << shift;
        bytes += "\xE2\x82";
        EXPECT_THROW(checkUtf8(bytes), ProcessorError) << shift;
    }
}

// Texts made of the bytes that matter to the reader (quotes, commas, each line end, a
// two-byte character) read the same in pieces cut anywhere: row starts found by the split
// agree with the reader's, whatever quoting straddles a cut.
TEST(CsvPieces, RandomTextsReadAsWhole)
{
    const std::vector<QByteArray> tokens { "a", "a", "a", "bc", ",", ",", "\"", "\"", "\"\"", "\r",
        "\n", "\n", "\r\n", "\xC3\xA4" };
    std::mt19937 random(41);
    int guessesThatHeld = 0;
    for (int text = 0; text < 120; ++text) {
        QByteArray input;
        const int length = int(random() % 40);
        for (int i = 0; i < length; ++i)
            input += tokens[random() % tokens.size()];
        const Rows whole = rowsOf(readCsv(input));
        for (int round = 0; round < 2 && input.size() > 1; ++round) {
            std::vector<qsizetype> cuts;
            const int count = 1 + int(random() % 4);
            for (int i = 0; i < count; ++i)
                cuts.push_back(1 + qsizetype(random() % uint32_t(input.size() - 1)));
            std::sort(cuts.begin(), cuts.end());
            expectSameRowsInPieces(input, 0, cuts, whole, guessesThatHeld);
        }
    }
    // Both ways of starting pieces were taken.
    EXPECT_GT(guessesThatHeld, 20);
}

// A cut inside a quoted field that holds a line end makes a wrong guess; one in a plain
// row does not.
TEST(CsvPieces, GuessesAreCheckedAsThePiecesAreRead)
{
    const QByteArray input = "a,\"b\nc\"\nd,e\nf,g\n";
    const qsizetype insideTheQuotes[] = { 4 };
    const qsizetype inAPlainRow[] = { 11 };
    EXPECT_FALSE(readCsvInPieces(input, 0, insideTheQuotes, CsvPieceStarts::guessed));
    const std::optional<CsvTable> guessed
        = readCsvInPieces(input, 0, inAPlainRow, CsvPieceStarts::guessed);
    ASSERT_TRUE(guessed);
    EXPECT_EQ(rowsOf(*guessed), rowsOf(readCsv(input)));
}

// A big text that readCsv itself splits on eight threads: lenient cells copied in every
// piece keep their own texts once the pieces are joined.
TEST(CsvPieces, ReadCsvOnEightThreads)
{
    QByteArray input = "id,note\r\n";
    for (int i = 0; i < 400; ++i)
        input += QByteArray::number(i) + ",\"n" + QByteArray::number(i) + "\"tail"
            + QByteArray::number(i) + "\r\n" + (i % 7 == 0 ? "\"multi\r\nline\"\"\",x\r\n" : "");
    const Rows whole = rowsOf(readCsv(input));
    const ParallelismOverride parallelism(8, 1);
    EXPECT_EQ(rowsOf(readCsv(input)), whole);
    ASSERT_EQ(whole.size(), 1u + 400u + 58u);
    EXPECT_EQ(whole[1], (std::vector<Cell> { u"0"_s, u"n0tail0"_s }));
    EXPECT_EQ(whole[2], (std::vector<Cell> { u"multi\r\nline\""_s, u"x"_s }));
    EXPECT_EQ(whole[whole.size() - 2], (std::vector<Cell> { u"399"_s, u"n399tail399"_s }));
}

TEST(Csv, ManyRowsAndLongCells)
{
    QByteArray input;
    for (int i = 0; i < 1000; ++i)
        input += QByteArray::number(i) + ",\"q\"\"" + QByteArray(i, 'x') + "\"\r\n";
    const CsvTable table = readCsv(input);
    ASSERT_EQ(table.rowCount(), 1000);
    EXPECT_EQ(table.text(999, 0), u"999"_s);
    EXPECT_EQ(table.text(999, 1), u"q\""_s + QString(999, u'x'));
}

} // namespace
