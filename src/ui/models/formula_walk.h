#pragma once

#include "core/token.h"

#include <QString>
#include <vector>

namespace plenwick {

// One step of the walk over a formula's tokens: the blanks the lexer skipped (put back as
// spaces), a token (its characters are those it covers in the text, not Token::text, so
// `true` stays `true` and quotes stay), or a written reference COLUMN("id") / VAR("id").
struct FormulaPiece {
    enum class Kind { gap, token, reference };
    Kind kind = Kind::token;
    int start = 0; // first position in the text
    int length = 0; // characters of the text it stands for (spaces of a gap)
    Token token; // the token itself; for a reference, the name
    QString id; // reference only
    bool isVar = false; // reference only
};

// The one walk that loading, saving and the display functions share, up to the end token.
// A reference is a name reading COLUMN or VAR in any letter case followed at once by "(",
// a quoted text and ")"; with findReferences false every token stays a token.
std::vector<FormulaPiece> formulaPieces(const QString &formula, bool findReferences = true);

// The characters a piece covers ("  " for a gap of two).
QString pieceText(const QString &formula, const FormulaPiece &piece);

} // namespace plenwick
