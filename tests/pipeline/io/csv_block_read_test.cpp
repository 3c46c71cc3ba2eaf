// A CSV file read in blocks while its pieces are scanned gives the table, and the error, that
// reading it whole and then scanning it gives, wherever the blocks end.
#include "pipeline/io/csv_processor.h"
#include "pipeline/io/processor_error.h"
#include "platform/parallel_ranges.h"
#include "support/run_task.h"

#include <QFile>
#include <gtest/gtest.h>
#include <ostream>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

// A stream that hands its file over the way memory streams do (whole, then scanned), which
// is how every file was loaded before files were read in blocks.
class WholeStream final : public ByteStream {
public:
    // Forwards next, sizeHint and cancel but leaves readsDirectly to the base class, so the loader
    // is not offered block reading even when the inner stream has it.
    explicit WholeStream(std::unique_ptr<ByteStream> inner) : m_inner(std::move(inner)) {}
    QCoro::Task<std::optional<QByteArray>> next() override { return m_inner->next(); }
    qsizetype sizeHint() const override { return m_inner->sizeHint(); }
    void cancel() override { m_inner->cancel(); }

private:
    std::unique_ptr<ByteStream> m_inner;
};

// A file that arrives a few bytes per read, with a size known wrong up front, and that may
// fail after some bytes: what a slow, changing or failing medium gives.
class TrickleStream final : public ByteStream {
public:
    TrickleStream(QByteArray bytes, qsizetype step, qsizetype hint, qsizetype failAt = -1) :
        m_bytes(std::move(bytes)), m_step(step), m_hint(hint), m_failAt(failAt)
    {
    }
    // Ends at once, since the bytes come only through readDirectly: a loader that called next here
    // would get no bytes, and cases with rows would differ from the whole read.
    QCoro::Task<std::optional<QByteArray>> next() override { co_return std::nullopt; }
    qsizetype sizeHint() const override { return m_hint; }
    bool readsDirectly() const override { return true; }
    // Two steps to a block, so one read never fills a block and the loader has to go on reading
    // for the rest.
    qsizetype blockSize() const override { return m_step * 2; }
    qsizetype readDirectly(char *out, qsizetype room) override
    {
        // Checked before bytes are handed out, so the failing call delivers nothing. With step 7
        // and failAt 70, full reads bring m_at to 70 after ten calls and the eleventh throws.
        if (m_failAt >= 0 && m_at >= m_failAt)
            throw ProcessorError(u"cannot read the file: Input/output error"_s);
        const qsizetype count = std::min({ room, m_step, m_bytes.size() - m_at });
        std::copy_n(m_bytes.constData() + m_at, count, out);
        m_at += count;
        return count;
    }

private:
    QByteArray m_bytes;
    qsizetype m_step;
    qsizetype m_hint;
    qsizetype m_failAt;
    qsizetype m_at = 0;
};

// Every cell of a loaded table as it reads: none, or its text and whether it is a slice.
QStringList cellsOf(const CsvTable &table)
{
    QStringList cells;
    for (qsizetype r = 0; r < table.rowCount(); ++r) {
        // Marks where each row begins, so two tables with the same cells split into rows
        // differently do not compare equal.
        cells.append(u"row"_s);
        for (qsizetype c = 0; c < table.cellCount(r); ++c) {
            if (table.isNone(r, c))
                cells.append(u"<none>"_s);
            else
                cells.append((table.slice(r, c) ? u"s:"_s : u"t:"_s) + table.text(r, c));
        }
    }
    return cells;
}

// The cells, or the error's text.
QStringList loaded(std::unique_ptr<ByteStream> stream)
{
    CsvProcessorService loader(std::move(stream));
    try {
        runTask(loader.load());
    } catch (const ProcessorError &error) {
        // One item beginning with "error: "; a table's list is empty or begins with "row", so the
        // two cannot be confused.
        return { u"error: "_s + error.text() };
    }
    return cellsOf(loader.rawRows());
}

// A file of these bytes in the build folder.
QString writtenFile(const char *name, const QByteArray &bytes)
{
    const QString path = QString::fromUtf8(PLENWICK_BINARY_DIR) + u"/csv_block_read_"_s
        + QString::fromUtf8(name) + u".csv"_s;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // The QFile closes as it goes out of scope, which writes out the buffered bytes before the
    // caller reads the path.
    return path;
}

QByteArray repeated(const QByteArray &row, int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += row;
    return text;
}

struct BlockCase {
    // Also the file name and the test name, so it must be unique and hold only letters, digits and
    // underscores.
    const char *name;
    QByteArray bytes;
};

void PrintTo(const BlockCase &c, std::ostream *out)
{
    *out << c.name;
}

class BlockReadCases : public testing::TestWithParam<BlockCase> {};

TEST_P(BlockReadCases, SameTableAsReadWholeForEveryBlockSizeAndThreadCount)
{
    const QString path = writtenFile(GetParam().name, GetParam().bytes);
    const QStringList whole = loaded(std::make_unique<WholeStream>(ByteStream::fromFile(path)));
    for (const int threads : { 1, 3, 8 }) {
        const ParallelismOverride parallelism(threads);
        // Small blocks cut inside line ends, doubled quotes and characters: with block 2,
        // "a,b\r\n" arrives as "a,", "b\r" and then "\n" with what follows. The largest holds
        // every case in one block.
        for (const qsizetype block : { 1, 2, 3, 5, 7, 16, 64, 1 << 20 }) {
            EXPECT_EQ(loaded(ByteStream::fromFile(path, block)), whole)
                << "threads " << threads << ", block " << block;
        }
    }
    QFile::remove(path);
}

TEST_P(BlockReadCases, SameTableWhenTheFileComesInDribsAndItsSizeWasWrong)
{
    const QStringList whole = loaded(ByteStream::fromBytes(GetParam().bytes));
    const ParallelismOverride parallelism(3);
    // Zero and 5 fall short of the longer cases and three times the size overshoots, so the loader
    // must cope with both more and fewer bytes than announced.
    for (const qsizetype hint : { qsizetype(0), qsizetype(5), GetParam().bytes.size() * 3 }) {
        EXPECT_EQ(loaded(std::make_unique<TrickleStream>(GetParam().bytes, 3, hint)), whole)
            << "size hint " << hint;
    }
}

// Each of the 12 repeats is 36 bytes, so with its quotes the cell takes 434 bytes and spans at
// least seven blocks of 64.
const QByteArray longCell = '"' + repeated("a \"\"long\"\", cell\r\nover\nlines é😀 ", 12) + '"';

// The byte order mark stands in a literal of its own, because \xBF followed directly by an a would
// be read as one longer hex escape.
INSTANTIATE_TEST_SUITE_P(Csv, BlockReadCases,
    testing::Values(BlockCase { "empty", "" }, BlockCase { "one_byte", "a" },
        BlockCase { "no_trailing_line_end", "a,b\nc,d" }, BlockCase { "trailing_comma", "a,b\nc," },
        BlockCase { "only_line_ends", "\n\n\n" },
        BlockCase { "quotes", repeated("a,\"b \"\"q\"\" c\",d\n1,,3\n", 8) },
        BlockCase { "crlf", repeated("a,b\r\nc,\"d\r\n\"\r\n", 8) },
        BlockCase { "cr", repeated("a,b\rc,\"d\re\"\r", 8) },
        BlockCase { "lone_cr_in_lf_text", repeated("a\rb,c\n", 8) },
        BlockCase {
            "line_breaks_in_quoted_cells", repeated("h1,h2\n\"x\ny\",z\n\"p\r\nq,\n\",r\n", 6) },
        BlockCase { "byte_order_mark", "\xEF\xBB\xBF" + repeated("a,b\nc,d\n", 6) },
        BlockCase { "byte_order_mark_only", "\xEF\xBB\xBF" },
        BlockCase { "cut_byte_order_mark", "\xEF\xBB" },
        BlockCase { "multi_byte_characters", repeated("é,ü€\n😀,\"ß\n中\"\n", 8) },
        BlockCase { "crlf_multi_byte_rows", repeated("é,\"ü,€\"\r\n😀,,x\r\n", 10) },
        BlockCase { "invalid_utf8_early", "a,b\n\xC3(,x\n" + repeated("c,d\n", 20) },
        BlockCase { "invalid_utf8_late", repeated("c,d\n", 20) + "\xFF,x\n" },
        BlockCase { "cut_sequence_at_end", repeated("c,d\n", 10) + "a,\xE2\x82" },
        BlockCase { "continuation_after_line_end", repeated("c,d\n", 10) + "\x80x\n" },
        BlockCase { "never_closed_quote", repeated("a,b\n", 5) + "c,\"d\ne,f\n" },
        BlockCase { "text_after_closing_quote", repeated("\"ab\"cd,e\n", 8) },
        BlockCase { "long_cell_over_blocks", "h\n" + longCell + ",x\n" + longCell + "\n" },
        BlockCase {
            "quoted_line_ends_at_every_cut", repeated("\"\n\n\n\n\n\n\n\n\n\n\",\"\r\n\"\n", 10) }),
    [](const testing::TestParamInfo<BlockCase> &info) { return std::string(info.param.name); });

// Errors: the same text as when the file was read whole, whenever the reading fails.
TEST(CsvBlockRead, FilesThatCannotBeReadFailAsBefore)
{
    const QString folder = QString::fromUtf8(PLENWICK_BINARY_DIR);
    // The folder itself serves as the second path: it exists but cannot be read as a file.
    for (const QString &path : { folder + u"/csv_block_read_missing.csv"_s, folder }) {
        const QStringList whole = loaded(std::make_unique<WholeStream>(ByteStream::fromFile(path)));
        // This and the next check make sure the baseline is an error, as two equal tables would
        // otherwise pass.
        ASSERT_EQ(whole.size(), 1);
        EXPECT_TRUE(whole.front().startsWith(u"error: cannot "_s)) << whole.front().toStdString();
        EXPECT_EQ(loaded(ByteStream::fromFile(path, 4)), whole);
    }
}

TEST(CsvBlockRead, AFileRemovedBeforeItIsReadFailsToOpen)
{
    const QString path = writtenFile("gone", "a,b\n");
    // The stream is made while the file still exists, so the failure has to come from opening it
    // later, during the load.
    std::unique_ptr<ByteStream> stream = ByteStream::fromFile(path, 2);
    QFile::remove(path);
    const QStringList failure = loaded(std::move(stream));
    ASSERT_EQ(failure.size(), 1);
    EXPECT_TRUE(failure.front().startsWith(u"error: cannot open the file: "_s));
}

TEST(CsvBlockRead, AReadFailingHalfwayGivesItsErrorAndNoRows)
{
    const QByteArray bytes = repeated("a,b\n", 50);
    for (const int threads : { 1, 8 }) {
        const ParallelismOverride parallelism(threads);
        // Fifty rows of 4 bytes make 200; the error comes after 70, when blocks of 14 have already
        // been filled, so rows found until then must not show in rawRows.
        CsvProcessorService loader(std::make_unique<TrickleStream>(bytes, 7, bytes.size(), 70));
        try {
            runTask(loader.load());
            FAIL() << "load succeeded";
        } catch (const ProcessorError &error) {
            EXPECT_EQ(error.text(), u"cannot read the file: Input/output error"_s);
        }
        EXPECT_EQ(loader.rawRows().rowCount(), 0);
    }
}

} // namespace
