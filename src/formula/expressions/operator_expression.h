#pragma once

#include "core/token.h"
#include "formula/expressions/expression.h"
#include "formula/expressions/folded_value.h"

namespace plenwick {

// A binary operator: both operands are evaluated, left first, and combined by kind.
class OperatorExpression final : public Expression {
public:
    OperatorExpression(ExpressionPtr left, TokenType op, ExpressionPtr right) :
        m_left(std::move(left)), m_right(std::move(right)), m_operator(op)
    {
        setDepthAbove(*m_left);
        setDepthAbove(*m_right);
    }

    const Expression &left() const { return *m_left; }
    const Expression &right() const { return *m_right; }
    TokenType op() const { return m_operator; }

    Value value(const EvalContext &context) const override;
    void appendCompactText(QString &out) const override;

    // The operator table by value kind, shared with anything that combines two values.
    static Value apply(TokenType op, const Value &left, const Value &right);

    bool pure() const override { return m_left->pure() && m_right->pure(); }
    bool constant() const override { return m_left->constant() && m_right->constant(); }

private:
    Value computed(const EvalContext &context) const;

    FoldedValue m_folded;
    ExpressionPtr m_left;
    ExpressionPtr m_right;
    TokenType m_operator;
};

} // namespace plenwick
