#pragma once

#include <QtGlobal>

namespace plenwick {

// How much the operations that multiply what they are given may make. Repeating a text,
// JOIN's separators and the nodes a JSONPath query selects give results many times the size
// of their arguments, and nesting them multiplies again: unbounded, a formula of a few
// hundred characters would keep a row busy for hours or exhaust memory, or hand a function
// that reads its argument slowly (a format code, a pattern) a text of billions of
// characters. An operation that would make more fails with a range error, and its cell
// becomes an error. What only copies or joins the cells of a row or a group grows with the
// data and is not bounded.

// The most characters, in UTF-16 code units, that repeating texts (`text * n`) make for one
// row, all together (each repeat charges the row's EvalContext); one repeat alone may make
// no more either. A formula that repeats a text again and again in one row still stops at
// this, while one long repeat, as a padding or a test text, fits. Many rows, each within
// this, are bounded together by the stage that stores them (RunLimits::stageTextUnits).
inline constexpr qsizetype maxRepeatedTextLength = 16'777'216;

// The most characters, in UTF-16 code units, that long JOIN separators and JSONPATH texts
// beyond their documents make for one row, all together (each charges the row's
// EvalContext); one operation alone may make no more either.
inline constexpr qsizetype maxMadeTextLength = 262'144;

// JOIN's separators count towards maxMadeTextLength only when longer than this: a short
// one between the many cells of a group ("join" aggregation) grows with the data.
inline constexpr qsizetype maxFreeSeparatorLength = 64;

// The most pieces SPLIT makes: each costs far more than the character it stands for.
inline constexpr qsizetype maxSplitPieces = 65'536;

// Whether the nodes selected from a document of documentLength characters may be written
// out as a text of `length` characters: up to maxMadeTextLength, and beyond it up to twice
// the document (a query that names the same large node again and again writes it out each
// time).
constexpr bool maySelectText(qsizetype length, qsizetype documentLength)
{
    return length <= maxMadeTextLength || length / 2 <= documentLength;
}

} // namespace plenwick
