#pragma once

#include "formula/parselets/parselet.h"

namespace plenwick {

// A parenthesised expression; the parentheses leave no node of their own.
class GroupParselet final : public PrefixParselet {
public:
    ExpressionPtr parse(Parser &parser, const Token &token) override;
};

} // namespace plenwick
