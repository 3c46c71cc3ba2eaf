// COLUMN and VAR keep what they found from row to row. One tree evaluated step after step,
// against indexes and variables that change between the steps, must give at every step
// what a fresh tree gives.
#include "evaluation_outcome.h"
#include "formula/column_index.h"
#include "formula_fixture.h"

#include <memory>
#include <vector>

namespace plenwick::testing_support {
namespace {

// Where a step's lookups go: one of the case's indexes, its variables as they stand, and
// whether they are declared fixed (under the case's one serial).
struct Step {
    int index; // 0, 1: the case's indexes; 2: index 0 after it was moved from
    ValueList row;
    std::vector<std::pair<QString, Value>> variableChanges;
    bool fixed;
};

struct MemoCase {
    const char *label;
    QString formula;
    std::vector<Step> steps;
};

void PrintTo(const MemoCase &c, std::ostream *out)
{
    *out << c.label;
}

const std::vector<QString> idsAB = { u"a"_s, u"b"_s };
const std::vector<QString> idsBA = { u"b"_s, u"a"_s };

class LookupMemoCases : public FormulaCases<MemoCase> {};

TEST_P(LookupMemoCases, OneTreeGivesWhatAFreshTreeGivesAtEveryStep)
{
    const MemoCase &c = GetParam();
    ColumnIndex first(idsAB);
    const ColumnIndex second(idsBA);
    ColumnIndex moved;
    Variables vars { { u"which"_s, Value(u"a"_s) }, { u"k"_s, Value(u"one"_s) } };
    const uint64_t fixedSerial = newLookupSerial();
    const ExpressionPtr kept = parse(c.formula);
    for (size_t n = 0; n < c.steps.size(); ++n) {
        const Step &step = c.steps[n];
        if (step.index == 2 && moved.columnIds().empty())
            moved = std::move(first);
        for (const auto &[key, value] : step.variableChanges)
            vars.insert(key, value);
        const ColumnIndex &index = step.index == 0 ? first : step.index == 1 ? second : first;
        const EvalContext context(index, step.row, vars, step.fixed ? fixedSerial : 0);
        const ExpressionPtr fresh = parse(c.formula);
        EXPECT_EQ(evaluationOutcome(*kept, context), evaluationOutcome(*fresh, context))
            << "step " << n;
    }
}

const ValueList cells12 = { int64_t(1), int64_t(2) };
const ValueList cells1 = { int64_t(1) };

INSTANTIATE_TEST_SUITE_P(Formulas, LookupMemoCases,
    ::testing::Values(
        MemoCase { "AnotherIndexPutsTheColumnElsewhere", uR"(COLUMN("a"))"_s,
            { { 0, cells12, {}, false }, { 1, cells12, {}, false }, { 0, cells12, {}, false } } },
        MemoCase { "AMovedFromIndexHasNoColumns", uR"(COLUMN("a"))"_s,
            { { 0, cells12, {}, false }, { 2, cells12, {}, false } } },
        MemoCase { "TheKeyChangesFromRowToRow", uR"(COLUMN(IF(EQ(VAR("k"), "one"), "a", "b")))"_s,
            { { 0, cells12, {}, true }, { 0, cells12, { { u"k"_s, Value(u"two"_s) } }, false },
                { 0, cells12, { { u"k"_s, Value(u"one"_s) } }, false } } },
        MemoCase { "TheRowLacksTheCellFound", uR"(COLUMN("b"))"_s,
            { { 0, cells12, {}, false }, { 0, cells1, {}, false }, { 0, cells12, {}, false } } },
        MemoCase { "AnUnknownColumnFailsAtEveryRow", uR"(COLUMN("c"))"_s,
            { { 0, cells12, {}, false }, { 0, cells12, {}, false } } },
        // Variables not declared fixed (a group's list, say) are read anew at every row.
        MemoCase { "ChangedVariablesAreReadAgain", uR"(COLUMN(VAR("which")))"_s,
            { { 0, cells12, {}, false }, { 0, cells12, { { u"which"_s, Value(u"b"_s) } }, false },
                { 0, cells12, { { u"which"_s, Value(u"a"_s) } }, false } } },
        MemoCase { "FixedVariablesGiveTheSameValue", uR"(VAR("k") + COLUMN(VAR("which")))"_s,
            { { 0, cells12, {}, true }, { 0, cells12, {}, true }, { 1, cells12, {}, true } } },
        MemoCase { "AMissingVariableStaysMissing", uR"(VAR("none"))"_s,
            { { 0, cells12, {}, true }, { 0, cells12, {}, true } } }),
    [](const ::testing::TestParamInfo<MemoCase> &info) { return caseName(info.param.label); });

} // namespace
} // namespace plenwick::testing_support
