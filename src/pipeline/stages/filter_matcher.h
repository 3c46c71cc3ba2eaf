#pragma once

#include "formula/column_index.h"
#include "formula/eval_context.h"
#include "formula/expressions/expression.h"

#include <QCoro/QCoroTask>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace plenwick {

class FilterCondition;
class RuntimeContext;
struct TableRow;

// A condition tree made ready for one stage execution: its formula built and parsed
// once against the run's columns and variables, then evaluated row by row. Text values
// reach the tree as data (see FilterLiterals), never as formula text.
class FilterMatcher {
public:
    // Throws what building the formula (a column not in the run) or parsing it throws.
    FilterMatcher(const FilterCondition &condition, const RuntimeContext &ctx);

    // The formula's value for `row`, read with Cast.toBool: true keeps the row; false,
    // none and a value that does not convert drop it. Throws what evaluation throws.
    bool passes(const TableRow &row) const;
    // Whether the formula calls only pure functions: then matchers of the same condition
    // may test rows on several threads, one matcher per thread.
    bool pure() const { return m_tree->pure(); }

private:
    ColumnIndex m_columns;
    Variables m_variables; // fixed once made: the literals' keys are read at every row
    uint64_t m_variablesSerial;
    ExpressionPtr m_tree;
};

// For every row of ctx.rows, whether it passes `matcher`'s condition (1) or not (0). A pure
// condition is tested on several threads, by matchers made from `condition` as `matcher`
// was; any other row by row in order, yielding to the event loop about every 16 ms.
// afterRows(done) follows every stretch of rows tested (every 10 rows, row by row). Throws
// the exception of the first failing row in table order.
QCoro::Task<std::vector<uint8_t>> matchRows(const FilterMatcher &matcher,
    const FilterCondition &condition, const RuntimeContext &ctx,
    std::function<void(size_t done)> afterRows);

} // namespace plenwick
