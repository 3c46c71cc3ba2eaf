#pragma once

#include "formula/expressions/expression.h"

namespace plenwick {

// A number literal; always a floating-point value, never an integer.
class NumberExpression final : public Expression {
public:
    explicit NumberExpression(QString text);

    const QString &text() const { return m_text; }
    Value value(const EvalContext &) const override;
    bool constant() const override { return true; }
    void appendCompactText(QString &out) const override;

private:
    QString m_text;
    std::optional<double> m_number; // read once: the tree is evaluated for every row
};

} // namespace plenwick
