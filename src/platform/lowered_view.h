#pragma once

#include <QAnyStringView>
#include <optional>

namespace plenwick {

// Case-insensitive tests that read two texts as lowerCase would make them, without making
// the lowered copies. That is only sure where lower-casing is one code unit for one, with
// no context: texts whose code units are all below U+0100 (latin1Lower). Each test gives
// none when either text is not such (a letter beyond, or UTF-8), and the caller then lowers
// both the full way; positions are in code units, which the mapping keeps.

// Whether lower-casing `text` is latin1Lower unit by unit.
bool lowersUnitByUnit(QAnyStringView text);

// The position of the first occurrence of a non-empty needle, -1 for none. Also none for
// a needle so long that searching unit by unit could take long; the full way then searches.
std::optional<qsizetype> loweredIndexOf(QAnyStringView text, QAnyStringView needle);
std::optional<bool> loweredEquals(QAnyStringView a, QAnyStringView b);
std::optional<bool> loweredStartsWith(QAnyStringView text, QAnyStringView prefix);
std::optional<bool> loweredEndsWith(QAnyStringView text, QAnyStringView suffix);

} // namespace plenwick
