#include "pipeline/stages/filter_matcher.h"

#include "formula/cast.h"
#include "formula/lexer.h"
#include "formula/wick_parser.h"
#include "pipeline/contracts/parallel_rows.h"
#include "pipeline/contracts/yield_clock.h"
#include "pipeline/model/runtime_context.h"
#include "pipeline/stages/filter_condition.h"
#include "pipeline/stages/filter_literals.h"
#include "pipeline/stages/row_prefetch.h"

#include <memory>

namespace plenwick {

FilterMatcher::FilterMatcher(const FilterCondition &condition, const RuntimeContext &ctx) :
    m_columns(ctx.columnIndex()), m_variables(ctx.formulaVariables()),
    m_variablesSerial(newLookupSerial())
{
    FilterLiterals literals(m_variables);
    const QString formula = condition.formula(ctx, literals);
    literals.addTo(m_variables);
    // Each matcher holds texts of its own, the literals' too.
    relocateTexts(m_variables);
    // Built, not stored: there is no leading "=" to drop.
    WickParser parser { Lexer(formula) };
    m_tree = parser.parseExpression(0);
}

bool FilterMatcher::passes(const TableRow &row) const
{
    const EvalContext context(m_columns, row.values, m_variables, m_variablesSerial);
    const Converted<bool> kept = Cast(m_tree->value(context)).toBool();
    return kept.ok && kept.value.value_or(false);
}

QCoro::Task<std::vector<uint8_t>> matchRows(const FilterMatcher &matcher,
    const FilterCondition &condition, const RuntimeContext &ctx,
    std::function<void(size_t done)> afterRows)
{
    const std::vector<TableRow> &rows = ctx.rows;
    const size_t total = rows.size();
    std::vector<uint8_t> passed(total, 0);
    const size_t workers = parallelWorkersFor(total);
    if (workers > 1 && matcher.pure()) {
        // Each thread evaluates its own tree: call nodes keep what they found in the
        // registry between rows. A worker makes its matcher itself, on its first range:
        // every row counts references on the tree's texts and the literals' values, and
        // made on one thread, one after another, the matchers' small blocks would share
        // cache lines that the workers then pass back and forth at every row.
        std::vector<std::unique_ptr<FilterMatcher>> matchers(workers);
        co_await forEachRowRange(
            total, workers,
            [&](size_t worker, size_t begin, size_t end) {
                if (!matchers[worker])
                    matchers[worker] = std::make_unique<FilterMatcher>(condition, ctx);
                const FilterMatcher &own = *matchers[worker];
                for (size_t n = begin; n < end; ++n) {
                    if (n + 1 < end)
                        prefetchRow(rows[n + 1]);
                    passed[n] = own.passes(rows[n]) ? 1 : 0;
                }
            },
            afterRows);
        co_return passed;
    }
    YieldClock clock;
    for (size_t n = 0; n < total;) {
        if (n + 1 < total)
            prefetchRow(rows[n + 1]);
        passed[n] = matcher.passes(rows[n]) ? 1 : 0;
        ++n;
        if (n % 10 == 0)
            afterRows(n);
        if (clock.due())
            co_await clock.yield();
    }
    co_return passed;
}

} // namespace plenwick
