#pragma once

#include "core/token.h"
#include "formula/expressions/expression.h"
#include "formula/expressions/folded_value.h"

namespace plenwick {

// A prefix sign on a floating-point operand ("-" negates, "+" keeps it). Integers are not
// accepted: number literals are doubles, and a sign on a function's integer is an error.
class PrefixExpression final : public Expression {
public:
    PrefixExpression(TokenType op, ExpressionPtr operand) :
        m_operand(std::move(operand)), m_operator(op)
    {
        setDepthAbove(*m_operand);
    }

    TokenType op() const { return m_operator; }
    const Expression &operand() const { return *m_operand; }

    Value value(const EvalContext &context) const override;
    void appendCompactText(QString &out) const override;

    bool pure() const override { return m_operand->pure(); }
    bool constant() const override { return m_operand->constant(); }

private:
    Value computed(const EvalContext &context) const;

    FoldedValue m_folded;
    ExpressionPtr m_operand;
    TokenType m_operator;
};

} // namespace plenwick
