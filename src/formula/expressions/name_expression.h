#pragma once

#include "formula/expressions/expression.h"

namespace plenwick {

// A bare name: valid only as a callee; on its own it evaluates to the name as written.
class NameExpression final : public Expression {
public:
    explicit NameExpression(QString name) : m_name(std::move(name)), m_value(m_name) {}

    const QString &name() const { return m_name; }
    Value value(const EvalContext &) const override { return m_value; }
    bool constant() const override { return true; }
    void appendCompactText(QString &out) const override;

private:
    QString m_name;
    Value m_value;
};

} // namespace plenwick
