#pragma once

#include "formula/parselets/parselet.h"

namespace plenwick {

// A name: valid only as a callee, so it always stores an error saying what it is.
class NameParselet final : public PrefixParselet {
public:
    ExpressionPtr parse(Parser &parser, const Token &token) override;
};

} // namespace plenwick
