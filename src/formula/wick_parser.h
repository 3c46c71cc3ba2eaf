#pragma once

#include "formula/parser.h"

namespace plenwick {

// The formula grammar: a Parser with the formula's parselets registered.
class WickParser : public Parser {
public:
    explicit WickParser(Lexer lexer);

    void prefix(TokenType tokenType);
    void infixLeft(TokenType tokenType, int precedence);
};

// Every formula is parsed the same way: one leading "=" dropped, a new Lexer and
// WickParser, parseExpression(0) once. Throws ParseException (and, for a placeholder
// without a context, MissingContextError); stored errors stay on the tree.
ExpressionPtr parseFormula(const QString &formula, const ParseletContext *context = nullptr);

} // namespace plenwick
