#include "pipeline/stages/filter_matcher.h"

#include "formula/cast.h"
#include "formula/lexer.h"
#include "formula/wick_parser.h"
#include "pipeline/model/runtime_context.h"
#include "pipeline/stages/filter_condition.h"
#include "pipeline/stages/filter_literals.h"

namespace plenwick {

namespace {

std::vector<QString> idsInCellOrder(const RuntimeContext &ctx)
{
    const QStringList ids = ctx.columnIds();
    return std::vector<QString>(ids.begin(), ids.end());
}

Variables runVariables(const RuntimeContext &ctx)
{
    Variables variables;
    variables.reserve(ctx.variables.size());
    for (const auto &[id, value] : ctx.variables)
        variables.insert(id, value);
    return variables;
}

} // namespace

FilterMatcher::FilterMatcher(const FilterCondition &condition, const RuntimeContext &ctx) :
    m_columns(idsInCellOrder(ctx)), m_variables(runVariables(ctx))
{
    FilterLiterals literals(m_variables);
    const QString formula = condition.formula(ctx, literals);
    literals.addTo(m_variables);
    // Built, not stored: there is no leading "=" to drop.
    WickParser parser { Lexer(formula) };
    m_tree = parser.parseExpression(0);
}

bool FilterMatcher::passes(const TableRow &row) const
{
    const EvalContext context(m_columns, row.values, m_variables);
    const Converted<bool> kept = Cast(m_tree->value(context)).toBool();
    return kept.ok && kept.value.value_or(false);
}

} // namespace plenwick
