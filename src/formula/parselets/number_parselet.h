#pragma once

#include "formula/parselets/parselet.h"

namespace plenwick {

// A number literal.
class NumberParselet final : public PrefixParselet {
public:
    ExpressionPtr parse(Parser &parser, const Token &token) override;
};

} // namespace plenwick
