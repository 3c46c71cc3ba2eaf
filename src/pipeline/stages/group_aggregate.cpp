#include "pipeline/stages/group_aggregate.h"

#include "formula/expressions/call_expression.h"
#include "formula/expressions/name_expression.h"
#include "formula/expressions/text_expression.h"
#include "pipeline/engine/run_error.h"
#include "pipeline/stages/group_rows.h"

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// One cell of the group as an argument of JOIN.
class CellExpression final : public Expression
{
public:
    explicit CellExpression(Value value) : m_value(std::move(value)) { }
    Value value(const EvalContext &) const override { return m_value; }
    void appendCompactText(QString &out) const override { m_value.appendDefaultText(out); }

private:
    Value m_value;
};

} // namespace

GroupAggregate::GroupAggregate(GroupOperator op, int64_t sourceIndex) :
    m_op(op), m_sourceIndex(sourceIndex)
{
    const QString name = QString::fromUtf16(groupOperatorInfo(op).function);
    const RegisteredFunction *entry = availableFunctions().find(name);
    if (!entry)
        throw RunError(u"the function "_s + name + u" is not registered"_s);
    m_function = entry->function;
    if (m_op != GroupOperator::join) {
        Arguments varArguments;
        varArguments.push_back(std::make_unique<TextExpression>(listVariable.toString()));
        m_listArguments.push_back(std::make_unique<CallExpression>(
            std::make_unique<NameExpression>(u"VAR"_s), std::move(varArguments), 0));
    }
}

Value GroupAggregate::value(const std::vector<TableRow> &rows, std::span<const size_t> groupRows)
{
    const EvalContext context(m_noColumns, {}, m_variables);
    CallState callState;
    if (m_op == GroupOperator::join) {
        Arguments arguments;
        arguments.reserve(groupRows.size() + 1);
        arguments.push_back(std::make_unique<TextExpression>(joinSeparator.toString()));
        for (const size_t row : groupRows)
            arguments.push_back(
                std::make_unique<CellExpression>(rowCell(rows[row], m_sourceIndex)));
        return m_function->value(arguments, context, callState);
    }
    ValueList cells;
    cells.reserve(groupRows.size());
    for (const size_t row : groupRows)
        cells.push_back(rowCell(rows[row], m_sourceIndex));
    m_variables.insert(listVariable.toString(), Value::list(std::move(cells)));
    return m_function->value(m_listArguments, context, callState);
}

} // namespace plenwick
