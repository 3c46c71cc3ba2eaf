// Keeping some rows of a table: a big table that loses many of them is compacted into new
// memory, and either way the kept rows come out whole and in order, whatever the thread
// count: their texts in every form, shared ones still shared where they were copied
// together, lists by identity, unmapped cells and saved prompts.
#include "pipeline/model/runtime_context.h"
#include "pipeline/stages/keep_rows.h"
#include "platform/parallel_ranges.h"
#include "support/run_task.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

// One cell as a text that tells apart what a lost or mixed-up cell would change.
QString described(const Value &value)
{
    return Value::kindName(value.kind()) + u':'
        + (value.isText() ? value.text() : value.defaultText());
}

QStringList describedRow(const TableRow &row)
{
    QStringList out;
    for (const Value &value : row.values)
        out << described(value);
    for (const RawCell &cell : row.rawCells)
        out << u"raw "_s + described(cell.value);
    for (const auto &[prompt, answer] : row.context)
        out << prompt + u" -> "_s + answer;
    return out;
}

struct Table {
    RuntimeContext ctx;
    Value sharedList = Value::list({ Value(u"one list"_s) });
};

// Rows of every text form: a unique Latin-1 box, a unique UTF-16 box, a text every fifth
// row shares, an inline text, a number, a date, the one list, and every seventh row an
// unmapped cell and a saved prompt.
Table makeTable(int rows)
{
    Table table;
    const Value sharedText(u"a shared text of some length"_s);
    for (int r = 0; r < rows; ++r) {
        TableRow row({ Value::compactText(QStringView(u"unique caf\u00e9 row %1"_s.arg(r))),
            Value(u"\U0001F600 %1"_s.arg(r)),
            r % 5 == 0 ? sharedText : Value::compactText(QStringView(u"other %1"_s.arg(r % 3))),
            Value::compactText(QStringView(u"r%1"_s.arg(r % 1000))), Value(r * 0.5),
            Value(*DateTime::fromMicroseconds(int64_t(r) * 1'000'000, true)), table.sharedList });
        if (r % 7 == 0) {
            row.rawCells = { RawCell::fromValue(
                Value::compactText(QStringView(u"raw cell text %1"_s.arg(r)))) };
            row.context = { { u"prompt %1"_s.arg(r), u"answer"_s } };
        }
        table.ctx.rows.push_back(std::move(row));
    }
    return table;
}

struct KeepRowsCase {
    const char *name;
    int rows;
    std::function<bool(int)> keeps;
};

void PrintTo(const KeepRowsCase &c, std::ostream *out)
{
    *out << c.name;
}

class KeepRowsCases : public testing::TestWithParam<KeepRowsCase> {};

TEST_P(KeepRowsCases, KeptRowsWholeAndInOrderForOneThreeAndEightThreads)
{
    const KeepRowsCase &c = GetParam();
    std::vector<QStringList> expected;
    std::vector<size_t> kept;
    {
        const Table original = makeTable(c.rows);
        for (int r = 0; r < c.rows; ++r) {
            if (c.keeps(r)) {
                kept.push_back(size_t(r));
                expected.push_back(describedRow(original.ctx.rows[size_t(r)]));
            }
        }
    }
    for (const int threads : { 1, 3, 8 }) {
        SCOPED_TRACE(threads);
        const ParallelismOverride parallelism(threads, 1);
        Table table = makeTable(c.rows);
        runTask(keepRows(table.ctx, kept));
        ASSERT_EQ(table.ctx.rows.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k)
            ASSERT_EQ(describedRow(table.ctx.rows[k]), expected[k]) << "kept row " << k;
        for (const TableRow &row : table.ctx.rows)
            ASSERT_TRUE(row.values[6].identical(table.sharedList)) << "a list keeps its identity";
        // Rows copied by one worker share their copy of a shared text; at most one copy per
        // worker exists.
        std::vector<const TableRow *> sharing;
        for (size_t k = 0; k < kept.size(); ++k) {
            if (kept[k] % 5 == 0)
                sharing.push_back(&table.ctx.rows[k]);
        }
        size_t distinct = 0;
        for (size_t i = 0; i < sharing.size(); ++i) {
            bool seen = false;
            for (size_t j = 0; j < i && !seen; ++j)
                seen = sharing[i]->values[2].sharesTextWith(sharing[j]->values[2]);
            distinct += seen ? 0 : 1;
        }
        EXPECT_LE(distinct, size_t(threads));
    }
}

// 70,000 rows are compacted (in slices of growing size, the last one short) when a quarter
// or more go; fewer dropped rows, or a smaller table, are moved instead. Where at most half
// stay, on several threads, a slice is freed while the next one is copied: the text shared
// by every fifth row is then let go by one slice's rows as the next slice's are copied.
// Where more stay, each slice is freed before the next one is copied.
INSTANTIATE_TEST_SUITE_P(KeepRows, KeepRowsCases,
    testing::Values(
        KeepRowsCase { "CompactsEveryThirdKept", 70'000, [](int r) { return r % 3 == 0; } },
        KeepRowsCase { "CompactsTwoThirdsKeptFreeingEachSliceFirst", 70'000,
            [](int r) { return r % 3 != 0; } },
        KeepRowsCase { "FreesASliceWhileCopyingTheNext", 70'000, [](int r) { return r % 4 == 1; } },
        KeepRowsCase {
            "FreesSlicesThatKeepNothing", 70'000, [](int r) { return r >= 60'000 && r % 2 == 0; } },
        KeepRowsCase { "CompactsNoneKept", 70'000, [](int) { return false; } },
        KeepRowsCase { "CompactsOnlyTheLastKept", 70'000, [](int r) { return r == 69'999; } },
        KeepRowsCase { "MovesWhenFewGo", 70'000, [](int r) { return r % 10 != 0; } },
        KeepRowsCase { "MovesASmallTable", 1'000, [](int r) { return r % 3 == 0; } },
        KeepRowsCase { "MovesAllKept", 70'000, [](int) { return true; } }),
    [](const auto &info) { return std::string(info.param.name); });

// A table let go of behind the run is freed whatever the thread count: once the frees behind
// it are waited for, none of its rows holds the list they shared.
TEST(FreeBehind, FreesEveryRowForOneAndEightThreads)
{
    for (const int threads : { 1, 8 }) {
        SCOPED_TRACE(threads);
        const ParallelismOverride parallelism(threads, 1);
        Table table = makeTable(20'000);
        runTask(freeBehind(std::move(table.ctx.rows)));
        waitForFreesBehind();
        EXPECT_EQ(table.sharedList.listPtr().use_count(), 1);
    }
}

} // namespace
