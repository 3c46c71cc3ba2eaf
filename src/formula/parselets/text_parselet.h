#pragma once

#include "formula/parselets/parselet.h"

namespace plenwick {

// A text literal, as written between its quotes.
class TextParselet final : public PrefixParselet {
public:
    ExpressionPtr parse(Parser &parser, const Token &token) override;
};

} // namespace plenwick
