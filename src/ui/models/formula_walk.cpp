/*
 * Splits a formula into consecutive pieces, so that callers can rebuild the text while swapping
 * only the references. The lexer's tokens drive the walk, and count marks the first character not
 * yet covered, which is how blanks between tokens are noticed and kept.
 */
#include "ui/models/formula_walk.h"

#include "formula/lexer.h"

namespace plenwick {

namespace {

bool isReferenceName(const Token &token, bool &isVar)
{
    if (token.type != TokenType::name)
        return false;
    const QString upper = token.text.toUpper();
    isVar = upper == u"VAR";
    return isVar || upper == u"COLUMN";
}

} // namespace

std::vector<FormulaPiece> formulaPieces(const QString &formula, bool findReferences)
{
    const std::vector<Token> tokens = lexAll(formula);
    std::vector<FormulaPiece> pieces;
    int count = 0; // just after the last character copied
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token &token = tokens[i];
        if (count < token.start) {
            pieces.push_back(
                { FormulaPiece::Kind::gap, count, token.start - count, {}, {}, false });
            count = token.start;
        }
        if (token.type == TokenType::eof)
            break;
        bool isVar = false;
        // At least three tokens follow the name, the end token counted.
        if (findReferences && i + 3 < tokens.size() && isReferenceName(token, isVar)
            && tokens[i + 1].type == TokenType::leftParen && tokens[i + 2].type == TokenType::text
            && tokens[i + 3].type == TokenType::rightParen) {
            const Token &close = tokens[i + 3];
            // In COLUMN("a")+1 the name starts at 0 and the closing bracket stands at 10, which
            // gives length 11; together with the loop's own step, i then moves on to the plus.
            // Blanks inside the reference belong to it and yield no gap.
            pieces.push_back({ FormulaPiece::Kind::reference, token.start,
                close.end + 1 - token.start, token, tokens[i + 2].text, isVar });
            count = close.end + 1;
            i += 3;
            continue;
        }
        const int end = std::min<int>(token.end, int(formula.size()) - 1);
        pieces.push_back(
            { FormulaPiece::Kind::token, token.start, end + 1 - token.start, token, {}, false });
        count = end + 1;
    }
    return pieces;
}

QString pieceText(const QString &formula, const FormulaPiece &piece)
{
    // Only the number of skipped characters is kept: a gap is written as spaces, whatever stood
    // there.
    if (piece.kind == FormulaPiece::Kind::gap)
        return QString(piece.length, u' ');
    return formula.mid(piece.start, piece.length);
}

} // namespace plenwick
