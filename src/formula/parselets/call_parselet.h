#pragma once

#include "formula/parselets/parselet.h"

namespace plenwick {

// "(" after an expression: a call of it. A parse error inside the argument list is stored
// on the call instead of ending the parse.
class CallParselet final : public InfixParselet {
public:
    static constexpr int precedence = 8;

    ExpressionPtr parse(Parser &parser, ExpressionPtr left, const Token &token) override;
    int getPrecedence() const override { return precedence; }
};

} // namespace plenwick
