#pragma once

#include "formula/expressions/expression.h"

namespace plenwick {

// A boolean literal; the lexer always hands it "TRUE" or "FALSE".
class BooleanExpression final : public Expression {
public:
    explicit BooleanExpression(QString text) : m_text(std::move(text)) {}

    const QString &text() const { return m_text; }
    Value value(const EvalContext &) const override { return m_text == u"TRUE"; }
    bool constant() const override { return true; }
    void appendCompactText(QString &out) const override { out += m_text; }

private:
    QString m_text;
};

} // namespace plenwick
