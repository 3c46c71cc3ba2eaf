#pragma once

#include "formula/column_index.h"
#include "formula/eval_context.h"
#include "formula/functions/function.h"
#include "pipeline/stages/group_operator.h"

#include <memory>
#include <vector>

namespace plenwick {

// Computes one aggregated column, group by group, with the registered formula function of
// its operator: the function is called directly on a list of the group's cells (none
// included, in row order), handed over as the variable "__tmp__". "join" instead passes
// the separator ", " and each cell as an argument of its own, since JOIN takes its first
// argument as the separator and joins the ones after it.
class GroupAggregate {
public:
    static constexpr QStringView listVariable = u"__tmp__";
    static constexpr QStringView joinSeparator = u", ";

    // Finds the operator's function in the registry as it stands now; throws RunError when
    // it is not registered.
    GroupAggregate(GroupOperator op, int64_t sourceIndex);

    GroupOperator op() const { return m_op; }
    // The cell index of the source column.
    int64_t sourceIndex() const { return m_sourceIndex; }
    // Whether its function is pure (FunctionI::pure), so that groups may be aggregated on
    // several threads, each with an aggregate of its own.
    bool pure() const { return m_function->pure; }

    // The aggregated cell of a group whose source cells are `cells`, a list in row order
    // (aggregates of one source may share it). Throws whatever the function throws.
    Value value(const Value &cells);

private:
    GroupOperator m_op;
    int64_t m_sourceIndex;
    std::shared_ptr<FunctionI> m_function;
    Arguments m_listArguments; // VAR("__tmp__")
    Arguments m_joinArguments; // join: the separator, then one argument per cell
    Arguments m_spareCells; // join: cell arguments kept for a later, larger group
    ColumnIndex m_noColumns;
    Variables m_variables;
};

} // namespace plenwick
