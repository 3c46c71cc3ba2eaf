// A big table is grouped on several threads, by partitions of the keys' hashes: whatever the
// thread count, every mode gives the groups in the order of their first rows, each group's
// rows in table order, and aggregates folded in row order, bit for bit what a plain pass
// over the table gives.
#include "group_test_table.h"
#include "pipeline/contracts/run_error.h"
#include "pipeline/stages/group_key.h"
#include "platform/parallel_ranges.h"
#include "stage_table.h"

#include <bit>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>

using namespace plenwick;
using namespace plenwick::group_test;
using namespace Qt::StringLiterals;

namespace {

constexpr int rowCount = 300;

// A fixed sequence of numbers, the same on every run.
class Sequence {
public:
    size_t next(size_t bound)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return size_t(m_state >> 33) % bound;
    }

private:
    uint64_t m_state = 12345;
};

// Texts with Unicode, case and composition variants, empty texts and empty cells.
Value textKey(Sequence &sequence)
{
    static const Value keys[] = { Value(u""_s), Value(), Value(u"Ä"_s), Value(u"ä"_s),
        Value(u"e\u0301"_s), Value(u"é"_s), Value(u"日本"_s), Value(u"😀 x"_s), Value(u"a"_s),
        Value(u"A"_s), Value::compactText(u"café"), Value::compactText(u"a") };
    return keys[sequence.next(std::size(keys))];
}

// Integers and doubles that the groups take as one key (1 and 1.0, 0 and -0.0, every NaN)
// or as keys apart (1.5, the text "1", true).
Value numberKey(Sequence &sequence)
{
    static const Value keys[] = { Value(int64_t(1)), Value(1.0), Value(1.5), Value(int64_t(0)),
        Value(-0.0), Value(std::numeric_limits<double>::quiet_NaN()), Value(u"1"_s), Value(true),
        Value() };
    return keys[sequence.next(std::size(keys))];
}

// Doubles of far apart magnitudes, whose sum depends on the order they are added in.
double summand(Sequence &sequence)
{
    static const double parts[] = { 1e16, 1.0, -1e16, 0.1, 3.3e-5, -7.25, 2.5e15 };
    return parts[sequence.next(std::size(parts))];
}

// Columns "k" (the key), "k2" (a second key), "n" (doubles) and "s" (texts); rows whose
// key comes from `key(row)`.
RuntimeContext keyedTable(const std::function<Value(Sequence &, int)> &key)
{
    Sequence sequence;
    std::vector<ValueList> rows;
    for (int r = 0; r < rowCount; ++r) {
        Value k = key(sequence, r);
        Value k2 = Value(int64_t(sequence.next(2)));
        const double n = summand(sequence);
        rows.push_back({ std::move(k), std::move(k2), Value(n), Value(u"s%1 ü"_s.arg(r)) });
    }
    return table(
        { { u"k"_s }, { u"k2"_s, ColumnType::number }, { u"n"_s, ColumnType::number }, { u"s"_s } },
        std::move(rows));
}

struct KeysCase {
    const char *name;
    std::function<Value(Sequence &, int)> key;
};

const KeysCase keysCases[] = {
    { "TextKeys", [](Sequence &s, int) { return textKey(s); } },
    { "NumberKeys", [](Sequence &s, int) { return numberKey(s); } },
    { "AllDistinct", [](Sequence &, int r) { return Value(u"row %1"_s.arg(r)); } },
    { "OneGroup", [](Sequence &, int) { return Value(u"same"_s); } },
    { "ManyGroups", [](Sequence &s, int) { return Value(int64_t(s.next(120))); } },
    { "MostlyDistinct", [](Sequence &s, int) { return Value(int64_t(s.next(400))); } },
};

// --- The reference: groups found by comparing each row with every group so far.

struct RefGroup {
    std::vector<size_t> rows;
};

std::vector<RefGroup> referenceGroups(const RuntimeContext &ctx, const std::vector<size_t> &keys)
{
    std::vector<RefGroup> groups;
    for (size_t r = 0; r < ctx.rows.size(); ++r) {
        const auto same = [&](const RefGroup &group) {
            for (const size_t k : keys) {
                if (!groupKeyEquals(ctx.rows[group.rows[0]].values[k], ctx.rows[r].values[k]))
                    return false;
            }
            return true;
        };
        const auto found = std::find_if(groups.begin(), groups.end(), same);
        if (found == groups.end())
            groups.push_back({ { r } });
        else
            found->rows.push_back(r);
    }
    return groups;
}

// The cells of the table after `config` ran with this many threads (ranges of one row on).
std::vector<ValueList> tableAfter(const KeysCase &keys, const GroupConfig &config, int threads)
{
    const ParallelismOverride parallelism(threads, 1);
    RuntimeContext ctx = keyedTable(keys.key);
    GroupConfig copy = config;
    run(copy, ctx);
    std::vector<ValueList> rows;
    for (const TableRow &row : ctx.rows)
        rows.push_back(row.values);
    return rows;
}

// Same kinds and same contents, doubles to the bit.
bool sameCells(const ValueList &a, const ValueList &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind() != b[i].kind())
            return false;
        if (a[i].isDouble() ? std::bit_cast<uint64_t>(a[i].toDouble())
                    != std::bit_cast<uint64_t>(b[i].toDouble())
                            : a[i].defaultText() != b[i].defaultText())
            return false;
    }
    return true;
}

void expectSameTables(const std::vector<ValueList> &actual, const std::vector<ValueList> &expected,
    const std::string &what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t r = 0; r < expected.size(); ++r)
        EXPECT_TRUE(sameCells(actual[r], expected[r]))
            << what << ", row " << r << ": " << stage_table::describe(actual[r]).toStdString()
            << " vs " << stage_table::describe(expected[r]).toStdString();
}

struct ModeCase {
    const char *name;
    GroupConfig config;
    // The table the reference expects from the groups of `ctx`.
    std::function<std::vector<ValueList>(const RuntimeContext &, const std::vector<RefGroup> &)>
        expected;
};

ModeCase topn(size_t limit)
{
    return { limit == 0 ? "TopNone" : "TopTwo",
        GroupConfig({ u"k"_s }, int64_t(limit), 0, GroupMode::topn),
        [limit](const RuntimeContext &ctx, const std::vector<RefGroup> &groups) {
            std::vector<ValueList> out;
            for (const RefGroup &group : groups) {
                for (size_t i = 0; i < std::min(limit, group.rows.size()); ++i)
                    out.push_back(ctx.rows[group.rows[i]].values);
            }
            return out;
        } };
}

ModeCase expand()
{
    return { "ExpandByOne", GroupConfig({ u"k"_s }, 0, 1, GroupMode::expand),
        [](const RuntimeContext &ctx, const std::vector<RefGroup> &groups) {
            std::vector<ValueList> out;
            for (const RefGroup &group : groups) {
                for (const size_t row : group.rows)
                    out.push_back(ctx.rows[row].values);
                ValueList extra(4, Value(u""_s));
                extra[0] = ctx.rows[group.rows[0]].values[0];
                out.push_back(extra);
            }
            return out;
        } };
}

// By both keys: the keys, the doubles' sum added in row order, the first and last texts.
ModeCase sumFirstLast()
{
    return { "SumFirstLastByTwoKeys",
        GroupConfig({ u"k"_s, u"k2"_s }, 0, 0, GroupMode::aggregation,
            { AggColumn(u"sum"_s, GroupOperator::sum, u"n"_s, u"sum1"_s),
                AggColumn(u"first"_s, GroupOperator::first, u"s"_s, u"first1"_s),
                AggColumn(u"last"_s, GroupOperator::last, u"s"_s, u"last1"_s) }),
        [](const RuntimeContext &ctx, const std::vector<RefGroup> &groups) {
            std::vector<ValueList> out;
            for (const RefGroup &group : groups) {
                double sum = 0;
                for (const size_t row : group.rows)
                    sum += ctx.rows[row].values[2].toDouble();
                const ValueList &first = ctx.rows[group.rows.front()].values;
                const ValueList &last = ctx.rows[group.rows.back()].values;
                out.push_back({ first[0], first[1], Value(sum), first[3], last[3] });
            }
            return out;
        } };
}

// Every other operator: against one thread only.
ModeCase everyOperator()
{
    return { "EveryOperator",
        GroupConfig({ u"k"_s }, 0, 0, GroupMode::aggregation,
            { AggColumn(u"max"_s, GroupOperator::max, u"n"_s, u"max1"_s),
                AggColumn(u"min"_s, GroupOperator::min, u"n"_s, u"min1"_s),
                AggColumn(u"count"_s, GroupOperator::count, u"k"_s, u"count1"_s),
                AggColumn(u"countu"_s, GroupOperator::countu, u"k2"_s, u"countu1"_s),
                AggColumn(u"join"_s, GroupOperator::join, u"s"_s, u"join1"_s),
                AggColumn(u"avg"_s, GroupOperator::avg, u"n"_s, u"avg1"_s),
                AggColumn(u"median"_s, GroupOperator::median, u"n"_s, u"median1"_s) }),
        nullptr };
}

struct ThreadCase {
    KeysCase keys;
    ModeCase mode;
};

void PrintTo(const ThreadCase &c, std::ostream *out)
{
    *out << c.keys.name << c.mode.name;
}

class GroupThreadCases : public testing::TestWithParam<ThreadCase> {
protected:
    static void SetUpTestSuite() { registerFunctions(); }
};

TEST_P(GroupThreadCases, SameTableOnOneThreeAndEightThreadsAsThePlainGrouping)
{
    const ThreadCase &c = GetParam();
    const std::vector<ValueList> one = tableAfter(c.keys, c.mode.config, 1);
    if (c.mode.expected) {
        const RuntimeContext ctx = keyedTable(c.keys.key);
        const std::vector<size_t> keys = c.mode.config.byColumns.size() == 2
            ? std::vector<size_t> { 0, 1 }
            : std::vector<size_t> { 0 };
        expectSameTables(one, c.mode.expected(ctx, referenceGroups(ctx, keys)), "reference");
    }
    for (const int threads : { 3, 8 })
        expectSameTables(
            tableAfter(c.keys, c.mode.config, threads), one, std::to_string(threads) + " threads");
}

std::vector<ThreadCase> threadCases()
{
    std::vector<ThreadCase> out;
    for (const KeysCase &keys : keysCases) {
        for (const ModeCase &mode : { topn(2), topn(0), expand(), sumFirstLast(), everyOperator() })
            out.push_back({ keys, mode });
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(GroupThreads, GroupThreadCases, testing::ValuesIn(threadCases()),
    [](const testing::TestParamInfo<ThreadCase> &info) {
        return std::string(info.param.keys.name) + info.param.mode.name;
    });

TEST(GroupThreads, OneAndOnePointZeroAreOneGroupOnEveryThreadCount)
{
    registerFunctions();
    for (const int threads : { 1, 3, 8 }) {
        const std::vector<ValueList> rows = tableAfter(keysCases[1],
            GroupConfig({ u"k"_s }, 0, 0, GroupMode::aggregation,
                { AggColumn(u"count"_s, GroupOperator::count, u"n"_s, u"count1"_s) }),
            threads);
        // 1 and 1.0, 0 and -0.0, every NaN: one group each; 1.5, "1", true and none apart.
        EXPECT_EQ(rows.size(), 7u) << threads;
    }
}

// A stop asked for while the stage reports leaves the table as it was, on many threads too.
TEST(GroupThreads, AStopAtEitherReportLeavesTheTableWhole)
{
    registerFunctions();
    const ParallelismOverride parallelism(8, 1);
    for (const int stopAt : { 1, 2 }) {
        RuntimeContext ctx = keyedTable(keysCases[4].key);
        GroupConfig config = sumFirstLast().config;
        StageReporter reporter;
        int refreshes = 0;
        reporter.onRefresh = [&] {
            if (++refreshes == stopAt)
                ctx.requestStop();
        };
        RecordingPageContext page;
        EXPECT_THROW(runTask(config.execute(page, ctx, reporter)), RunStopped) << stopAt;
        EXPECT_EQ(refreshes, stopAt);
        ASSERT_EQ(ctx.rows.size(), size_t(rowCount));
        EXPECT_EQ(ctx.columnMap.size(), 4);
        EXPECT_EQ(ctx.rows.back().values[3].defaultText(), u"s299 ü"_s);
    }
}

} // namespace
