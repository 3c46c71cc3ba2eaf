#include "column_fill_table.h"
#include "formula/functions/function_table.h"
#include "pipeline/contracts/run_error.h"
#include "pipeline/stages/cell_fill.h"
#include "pipeline/stages/create_or_update.h"
#include "pipeline/stages/text_budget.h"
#include "pipeline/stages/value_source.h"
#include "support/recording_page_context.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

using namespace plenwick;
using namespace plenwick::stage_table;
using namespace Qt::StringLiterals;

namespace text_budget {
namespace {

struct SpendCase {
    const char *label;
    int64_t allowance;
    std::vector<int64_t> spends;
    int failsAt; // the spend that throws; -1 when none does
};

class BudgetSpends : public testing::TestWithParam<SpendCase> {};

TEST_P(BudgetSpends, ThrowFromTheSpendThatPassesTheAllowanceOn)
{
    const SpendCase &c = GetParam();
    StageTextBudget budget(c.allowance);
    for (size_t i = 0; i < c.spends.size(); ++i) {
        if (c.failsAt >= 0 && i >= size_t(c.failsAt))
            EXPECT_THROW(budget.spend(c.spends[i]), RunLimitError) << i;
        else
            EXPECT_NO_THROW(budget.spend(c.spends[i])) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(TextBudget, BudgetSpends,
    testing::Values(SpendCase { "within", 100, { 40, 40, 20 }, -1 },
        SpendCase { "one past", 100, { 40, 40, 21 }, 2 },
        // Once past, every thread that spends again stops too, even with nothing.
        SpendCase { "after passing", 10, { 11, 0, 0 }, 0 },
        SpendCase { "no allowance", 0, { 0, 1 }, 1 }),
    [](const auto &info) {
        std::string name = info.param.label;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(TextBudget, ATallySpendsInBatchesAndTheRestWhenSettled)
{
    StageTextBudget budget(64 * 10); // batches of 10
    ASSERT_EQ(budget.batchUnits(), 10);
    TextTally tally(&budget);
    for (int i = 0; i < 63; ++i)
        tally.count(10);
    tally.count(9); // 639: short of a batch, not yet spent
    EXPECT_NO_THROW(tally.settle());
    tally.count(1);
    tally.count(1); // 641: pending until a batch is full
    EXPECT_THROW(tally.settle(), RunLimitError);
    TextTally none(nullptr);
    none.count(1'000'000);
    EXPECT_NO_THROW(none.settle());
}

// The stage's fill of a column over a table whose "a" cells are "abcde" each: the formula
// COLUMN("a") + COLUMN("a") writes 10 characters a row.
struct FillCase {
    const char *label;
    int rows;
    bool append;
    ColumnType type;
    bool formula;
    QString value;
    int64_t textUnits;
    bool fails;
    // At most this much of the progress was reported before the stage stopped.
    double progressBeforeFailing = 1;
};

void PrintTo(const FillCase &c, std::ostream *out)
{
    *out << c.label;
}

RuntimeContext fives(int rows)
{
    std::vector<ValueList> cells(size_t(rows), ValueList { Value(u"abcde"_s) });
    return table({ { u"a"_s, ColumnType::text } }, cells);
}

class StageTextBudgetFill : public testing::TestWithParam<FillCase> {
protected:
    static void SetUpTestSuite() { registerFunctions(); }
};

TEST_P(StageTextBudgetFill, StopsTheStageOncePassed)
{
    const FillCase &c = GetParam();
    TableColumn column(u"New"_s, c.type, c.append ? u"new"_s : u"a"_s);
    column.formula = c.formula;
    column.value = c.value;
    RuntimeContext ctx = fives(c.rows);
    RecordingPageContext page;
    ProgressLog log;
    QCoro::Task<void> fill
        = createOrUpdate(column, page, c.append, ctx, log.reporter, nullptr, c.textUnits);
    if (!c.fails) {
        runTask(std::move(fill));
        EXPECT_DOUBLE_EQ(log.reporter.progress, 1.0);
        return;
    }
    try {
        runTask(std::move(fill));
        ADD_FAILURE() << "the stage completed";
    } catch (const RunLimitError &error) {
        EXPECT_TRUE(error.message().contains(QString::number(c.textUnits))) << error.what();
    }
    EXPECT_LE(log.reporter.progress, c.progressBeforeFailing);
    if (c.append) {
        // The added column is taken out again.
        EXPECT_FALSE(ctx.columnMap.contains(u"new"_s));
        for (const TableRow &row : ctx.rows)
            ASSERT_EQ(row.values.size(), 1u);
    }
}

const QString repeatTwice = uR"(=COLUMN("a") + COLUMN("a"))"_s;

INSTANTIATE_TEST_SUITE_P(TextBudget, StageTextBudgetFill,
    testing::Values(
        FillCase { "reaching the budget", 3, true, ColumnType::text, true, repeatTwice, 30, false },
        FillCase { "passing it", 3, true, ColumnType::text, true, repeatTwice, 29, true },
        FillCase { "updating a column", 3, false, ColumnType::text, true, repeatTwice, 29, true },
        // One unit a batch: the sixth row passes 55, the rows after it are not filled.
        FillCase {
            "stops at the row", 100, true, ColumnType::text, true, repeatTwice, 55, true, 0.05 },
        FillCase { "a constant text is one shared text", 3, true, ColumnType::text, false,
            u"abcdefghij"_s, 1, false },
        FillCase { "numbers are no text", 3, true, ColumnType::number, true,
            uR"(=LEN(COLUMN("a") + COLUMN("a")))"_s, 0, false },
        // Enough rows to be filled on several threads.
        FillCase {
            "many rows within", 40'000, true, ColumnType::text, true, repeatTwice, 400'000, false },
        FillCase {
            "many rows past", 40'000, true, ColumnType::text, true, repeatTwice, 399'999, true },
        FillCase { "many rows stop early", 200'000, true, ColumnType::text, true, repeatTwice,
            1'000, true, 0.5 }),
    [](const auto &info) {
        std::string name = info.param.label;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

} // namespace
} // namespace text_budget
