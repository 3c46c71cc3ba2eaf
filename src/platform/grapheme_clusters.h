#pragma once

#include <QStringView>
#include <cstdint>

namespace plenwick {

// User-perceived characters: the extended grapheme clusters of a UTF-16 text (a letter with
// its combining marks, an emoji sequence joined by ZWJ, a flag, a Hangul syllable, CR LF).
// Positions are code-unit offsets into the text.

struct GraphemeRange {
    qsizetype start = 0;
    qsizetype end = 0; // exclusive
};

// The range of the `count` clusters that follow the first `skip` clusters, shorter where
// the text ends first; empty at the text's end when it has no more than `skip` clusters.
GraphemeRange graphemeRange(QStringView text, int64_t skip, int64_t count);

// Where the last `count` clusters begin: 0 when the text has no more, the text's size when
// count is 0 or less.
qsizetype lastGraphemesStart(QStringView text, int64_t count);

int64_t graphemeCount(QStringView text);

// The last cluster boundary at or before `position` (clamped to the text): where a text can
// be cut without splitting a user-perceived character.
qsizetype graphemeBoundaryAtOrBefore(QStringView text, qsizetype position);

} // namespace plenwick
