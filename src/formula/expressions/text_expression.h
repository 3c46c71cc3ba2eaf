#pragma once

#include "formula/expressions/expression.h"

namespace plenwick {

// A text literal, kept exactly as written between the quotes (nothing is unescaped).
class TextExpression final : public Expression {
public:
    explicit TextExpression(QString text) : m_text(std::move(text)), m_value(m_text) {}

    const QString &text() const { return m_text; }
    Value value(const EvalContext &) const override { return m_value; }
    bool constant() const override { return true; }
    void appendCompactText(QString &out) const override;

private:
    QString m_text;
    Value m_value;
};

} // namespace plenwick
