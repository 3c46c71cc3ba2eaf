#include "formula/parselets/prefix_operator_parselet.h"

#include "formula/expressions/prefix_expression.h"
#include "formula/parser.h"

namespace plenwick {

ExpressionPtr PrefixOperatorParselet::parse(Parser &parser, const Token &token)
{
    ExpressionPtr operand = parser.parseExpression(precedence);
    // The sign carries its operand's error, so "-(1" is reported like "(1".
    std::optional<ParseException> error = operand->error();
    auto prefix = std::make_unique<PrefixExpression>(token.type, std::move(operand));
    prefix->setError(std::move(error));
    return prefix;
}

} // namespace plenwick
