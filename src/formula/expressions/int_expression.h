#pragma once

#include "formula/expressions/expression.h"

namespace plenwick {

// An integer written in decimal. The parser never makes one: the date selector wraps the
// numbers of a DATE call in it so they reach DATE as integers.
class IntExpression final : public Expression {
public:
    explicit IntExpression(QString text);

    const QString &text() const { return m_text; }
    Value value(const EvalContext &) const override;
    bool constant() const override { return true; }
    void appendCompactText(QString &out) const override;

private:
    QString m_text;
    std::optional<int64_t> m_number;
};

} // namespace plenwick
