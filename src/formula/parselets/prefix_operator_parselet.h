#pragma once

#include "formula/parselets/parselet.h"

namespace plenwick {

// A prefix sign; it binds tighter than "*" and "/".
class PrefixOperatorParselet final : public PrefixParselet {
public:
    static constexpr int precedence = 6;

    ExpressionPtr parse(Parser &parser, const Token &token) override;
};

} // namespace plenwick
