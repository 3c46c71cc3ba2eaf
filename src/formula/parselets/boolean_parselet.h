#pragma once

#include "formula/parselets/parselet.h"

namespace plenwick {

// TRUE or FALSE; the node gets no position.
class BooleanParselet final : public PrefixParselet {
public:
    ExpressionPtr parse(Parser &parser, const Token &token) override;
};

} // namespace plenwick
