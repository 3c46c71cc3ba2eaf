#pragma once

#include "core/value.h"
#include "formula/eval_context.h"
#include "formula/expressions/expression.h"

namespace plenwick {

class TableColumn;

// Where a filled column's cells come from, decided by the column's fields in this order
// (the first that applies wins):
//   1. `formula` is true   -> formula       `value` without its first character ("=")
//   2. `autofill` is set   -> AI text       the constant ""
//   3. `imagen` is set     -> AI image      the constant ""
//   4. `webhook` is set    -> web hook      the constant ""
//   5. `type` is date      -> date formula  the whole of `value` ("TODAY()", no "=")
//   6. otherwise           -> constant      the text `value`
enum class ValueSource { formula, aiText, aiImage, webhook, dateFormula, constant };

ValueSource valueSourceOf(const TableColumn &column);

// The expression a source evaluates for every row, parsed once per stage execution. The
// parse throws ParseException for a formula or date formula that does not read.
class SourceExpression {
public:
    static SourceExpression prepare(const TableColumn &column);

    ValueSource source() const { return m_source; }
    // A constant, or an expression whose calls are all pure.
    bool pure() const { return !m_expression || m_expression->pure(); }
    // Throws what the formula's evaluation throws.
    Value value(const EvalContext &context) const
    {
        return m_expression ? m_expression->value(context) : m_constant;
    }

private:
    ValueSource m_source = ValueSource::constant;
    ExpressionPtr m_expression; // null for the constant sources
    Value m_constant;
};

} // namespace plenwick
