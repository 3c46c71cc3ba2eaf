#pragma once

#include "formula/expressions/expression.h"
#include "formula/expressions/folded_value.h"
#include "formula/functions/function.h"

namespace plenwick {

class NameExpression;

// A call: its callee (normally a name), its unevaluated arguments and the end it was made
// with. Making it checks the callee, the registry and the argument count and stores the
// first failure; evaluating it finds the function by name as the registry stands then.
// Each call node owns the state its function keeps from row to row.
class CallExpression final : public Expression {
public:
    CallExpression(ExpressionPtr callee, Arguments args, int end);

    const Expression &callee() const { return *m_callee; }
    const Arguments &args() const { return m_args; }
    std::optional<int> end() const override { return m_end; }
    CallState &callState() const { return m_callState; }

    // A call whose callee is not a plain name is never pure: which function it calls is only
    // known row by row.
    bool pure() const override;
    // A call of a plain name, without a stored error, of a foldable function over constants.
    bool constant() const override;
    const Expression *lowerCaseOperand(const EvalContext &context) const override;
    Value value(const EvalContext &context) const override;
    void appendCompactText(QString &out) const override;

private:
    const FunctionI &function(const EvalContext &context) const;

    ExpressionPtr m_callee;
    Arguments m_args;
    int m_end;
    const NameExpression *m_calleeName = nullptr;
    mutable CallState m_callState;
    // The function found at the last evaluation, valid while the registry is unchanged.
    mutable std::shared_ptr<FunctionI> m_function;
    mutable uint64_t m_functionGeneration = 0;
    FoldedValue m_folded;
};

} // namespace plenwick
