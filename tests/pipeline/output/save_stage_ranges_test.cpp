// A big export without a file name formula is written in ranges on several threads; its
// bytes (for a workbook, its sheets and cells) and its failure are those of one thread,
// whatever the thread count and however the rows fall into batches and ranges.
#include "output_xlsx_read_back.h"
#include "pipeline/output/output_error.h"
#include "pipeline/output/output_text.h"
#include "platform/parallel_ranges.h"
#include "save_stage_fixture.h"

#include <QDir>
#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <tuple>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

// What the exports of a table give: the files' names and contents, or the failure.
struct Written {
    QStringList names;
    std::vector<QByteArray> contents;
    QString failure;
};

struct RangeCase {
    const char *name;
    const char *format;
    int rows;
    bool keepUnmapped = false;
    bool nameFormula = false;
    // Rows at these indexes hold a number JSON cannot write.
    std::vector<int> nonFinite = {};
    bool twice = false; // the export runs twice: a workbook's second export appends
};

void PrintTo(const RangeCase &c, std::ostream *out)
{
    *out << c.name;
}

// A table of texts that quoting, escaping and the compact text forms could get wrong,
// numbers and dates with output formats and empty cells, exported as the case says.
class Harness : public test::SaveStageTest {
public:
    using SaveStageTest::bases;
    using SaveStageTest::files;
    using SaveStageTest::readFile;

    void TestBody() override {}

    Written write(const RangeCase &c, int threads)
    {
        const ParallelismOverride parallelism(threads, 1);
        addColumn(u"t"_s, ColumnType::text);
        addColumn(u"n"_s, ColumnType::number);
        addColumn(u"d"_s, ColumnType::date, u"{::dd}/{::MM}/{::yyyy}"_s);
        addColumn(u"g"_s, ColumnType::text);
        if (c.keepUnmapped)
            context.extraHeaders = { u"x"_s };
        for (int r = 0; r < c.rows; ++r) {
            const QString text = r % 5 == 0 ? u"say \"hi\", row %1\nnext"_s.arg(r)
                : r % 5 == 1                ? u"caf\u00e9 %1"_s.arg(r)
                : r % 5 == 2                ? u"\U0001F600 %1"_s.arg(r)
                : r % 5 == 3                ? QString()
                                            : u"plain text of row %1, long enough to box"_s.arg(r);
            const bool bad
                = std::find(c.nonFinite.begin(), c.nonFinite.end(), r) != c.nonFinite.end();
            TableRow &row = addRow({ Value::compactText(QStringView(text)),
                bad              ? Value(std::nan(""))
                    : r % 7 == 0 ? Value()
                                 : Value(r * 0.25),
                Value(*DateTime::fromMicroseconds(
                    int64_t(r) * 86'400'000'000 + 43'200'000'000, false)),
                Value(u"group %1"_s.arg(r % 3)) });
            if (c.keepUnmapped)
                row.rawCells = { RawCell::fromValue(Value(u"raw %1"_s.arg(r))) };
        }
        ExportConfig config = exportOf(QString::fromUtf8(c.format),
            c.nameFormula ? u"=COLUMN(\"g\")"_s : u"out"_s, { u"t"_s, u"n"_s, u"d"_s, u"g"_s });
        config.fileNameFormula = c.nameFormula;
        config.configs[1].format = u"0.00"_s;
        Written written;
        try {
            save(config, c.keepUnmapped);
            if (c.twice)
                save(config, c.keepUnmapped);
            if (QByteArrayView(c.format) == "xlsx")
                handOver();
        } catch (const std::exception &error) {
            written.failure = QString::fromUtf8(error.what());
        }
        written.names = fileNames();
        for (const auto &[name, saver] : files)
            written.contents.push_back(saver->content());
        return written;
    }
};

Written write(const RangeCase &c, int threads)
{
    Harness harness;
    return harness.write(c, threads);
}

// Two workbooks hold the same sheets, cells and formats (their bytes differ in the time
// they were made).
void expectSameWorkbook(const QByteArray &a, const QByteArray &b)
{
    const test::ReadBackWorkbook left = test::readBackWorkbook(a);
    const test::ReadBackWorkbook right = test::readBackWorkbook(b);
    ASSERT_EQ(test::sheetNames(left), test::sheetNames(right));
    for (size_t s = 0; s < left.sheets.size(); ++s) {
        const auto &rowsA = left.sheets[s].rows;
        const auto &rowsB = right.sheets[s].rows;
        ASSERT_EQ(rowsA.size(), rowsB.size());
        for (size_t r = 0; r < rowsA.size(); ++r) {
            ASSERT_EQ(rowsA[r].size(), rowsB[r].size()) << "row " << r;
            for (size_t c = 0; c < rowsA[r].size(); ++c) {
                const test::ReadBackCell &x = rowsA[r][c];
                const test::ReadBackCell &y = rowsB[r][c];
                ASSERT_EQ(
                    std::tie(x.type, x.text, x.formatCode), std::tie(y.type, y.text, y.formatCode))
                    << "row " << r << " column " << c;
            }
        }
    }
}

class RangedExportCases : public testing::TestWithParam<RangeCase> {
protected:
    static void SetUpTestSuite() { registerFunctions(); }
};

TEST_P(RangedExportCases, SameBytesForOneThreeAndEightThreads)
{
    const Written one = write(GetParam(), 1);
    for (const int threads : { 3, 8 }) {
        SCOPED_TRACE(threads);
        const Written many = write(GetParam(), threads);
        EXPECT_EQ(many.failure, one.failure);
        EXPECT_EQ(many.names, one.names);
        ASSERT_EQ(many.contents.size(), one.contents.size());
        for (size_t f = 0; f < one.contents.size(); ++f) {
            if (QByteArrayView(GetParam().format) == "xlsx")
                expectSameWorkbook(many.contents[f], one.contents[f]);
            else
                EXPECT_TRUE(many.contents[f] == one.contents[f]) << "file " << f;
        }
    }
}

// 3 threads take 49,152 rows a batch: 60,000 rows make two batches of three ranges.
INSTANTIATE_TEST_SUITE_P(SaveStage, RangedExportCases,
    testing::Values(RangeCase { "CsvTwoBatches", "csv", 60'000 },
        RangeCase { "JsonTwoBatches", "json", 60'000 }, RangeCase { "CsvFewRows", "csv", 7 },
        RangeCase { "JsonOneRow", "json", 1 }, RangeCase { "CsvRawCells", "csv", 5'000, true },
        RangeCase { "JsonRawCells", "json", 5'000, true },
        RangeCase { "CsvNameFormulaStaysInOrder", "csv", 5'000, false, true },
        RangeCase { "XlsxTwoBatches", "xlsx", 60'000 }, RangeCase { "XlsxFewRows", "xlsx", 7 },
        RangeCase { "XlsxRawCells", "xlsx", 5'000, true },
        RangeCase { "XlsxNameFormulaStaysInOrder", "xlsx", 5'000, false, true },
        RangeCase { "XlsxTwiceIntoOneSheet", "xlsx", 60'000, false, false, {}, true },
        RangeCase { "JsonFirstFailureInTableOrder", "json", 60'000, false, false,
            { 55'000, 20'000, 50'000 } }),
    [](const auto &info) { return std::string(info.param.name); });

// Outputs of more than a few megabytes are held on disk rather than in memory: the content
// and the written file are the same bytes as from memory, and the output folder holds
// nothing but the written files.
TEST(RangedExport, BigOutputsHeldOnDiskWriteTheSameFiles)
{
    registerFunctions();
    for (const char *format : { "csv", "json" }) {
        SCOPED_TRACE(format);
        Harness harness;
        const RangeCase c { "", format, 90'000 };
        harness.write(c, 8);
        ASSERT_EQ(harness.files.size(), 1u);
        const FileSaverPtr &saver = harness.files[0].second;
        const QByteArray content = saver->content();
        EXPECT_GE(size_t(content.size()), heldInFileFrom);
        EXPECT_TRUE(content == write(c, 1).contents[0]);
        runTask(saver->process());
        ASSERT_TRUE(saver->xfile);
        EXPECT_TRUE(Harness::readFile(*saver->xfile)
            == content + (QByteArrayView(format) == "csv" ? "\r\n" : ""));
        EXPECT_EQ(harness.bases.outputEntries(),
            QStringList { u"out.%1"_s.arg(QString::fromLatin1(format)) });
    }
}

TEST(RangedExport, TheRangedFileIsTheWholeTable)
{
    registerFunctions();
    const Written csv = write(RangeCase { "", "csv", 4 }, 8);
    ASSERT_EQ(csv.names, QStringList { u"out.csv"_s });
    EXPECT_EQ(csv.contents[0],
        "tName,nName,dName,gName\r\n"
        "\"say \"\"hi\"\", row 0\nnext\",,01/01/1970,group 0\r\n"
        "caf\xc3\xa9 1,0.25,02/01/1970,group 1\r\n"
        "\xf0\x9f\x98\x80 2,0.50,03/01/1970,group 2\r\n"
        ",0.75,04/01/1970,group 0");
    const Written json = write(RangeCase { "", "json", 60'000, false, false, { 20'000 } }, 8);
    EXPECT_EQ(
        json.failure, write(RangeCase { "", "json", 60'000, false, false, { 20'000 } }, 1).failure);
    EXPECT_FALSE(json.failure.isEmpty());
    EXPECT_TRUE(json.names.isEmpty());
}

} // namespace
