#pragma once

#include "formula/expressions/expression.h"
#include "formula/lexer.h"
#include "formula/parselet_context.h"
#include "formula/parselets/parselet.h"

#include <array>
#include <memory>
#include <optional>
#include <stdexcept>

namespace plenwick {

// Raised by registerParselet for a parselet that is neither "PREFIX" nor "INFIX".
class FormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A Pratt parser: one table of prefix and one of infix parselets keyed by token type, a
// one-token look-ahead over the lexer, and an optional context for placeholder chips.
// A parser reads one formula; make a new lexer and parser for every text.
class Parser {
public:
    explicit Parser(Lexer lexer);
    virtual ~Parser() = default;

    // `register`: into the prefix or infix table by the parselet's type; replaces an
    // earlier parselet of the same type and table.
    void registerParselet(TokenType tokenType, std::shared_ptr<Parselet> parselet);

    void setContext(ParseletContext context) { m_context = std::move(context); }
    const ParseletContext *context() const { return m_context ? &*m_context : nullptr; }

    const Token &lookAhead();
    Token consumeNext();
    // The next token must be ")"; otherwise throws "missing )" with that token's range.
    Token consume();
    bool match(TokenType tokenType);

    // One expression whose operators bind tighter than `precedence`; callers pass 0.
    ExpressionPtr parseExpression(int precedence);

    // Deeper nesting, or a deeper tree, fails with "expression too deeply nested": parsing
    // and evaluating recurse, and no real formula comes near this.
    static constexpr int maxDepth = 256;

    // After parseExpression(0): the first token left before the end, if any. Running
    // formulas ignore what is left; the formula editor reports it.
    std::optional<Token> leftoverToken();

private:
    static constexpr size_t tokenTypeCount = size_t(TokenType::invalid) + 1;

    Lexer m_lexer;
    std::array<std::shared_ptr<PrefixParselet>, tokenTypeCount> m_prefixParselets;
    std::array<std::shared_ptr<InfixParselet>, tokenTypeCount> m_infixParselets;
    std::optional<Token> m_buffer;
    std::optional<ParseletContext> m_context;
    int m_nesting = 0;
};

} // namespace plenwick
