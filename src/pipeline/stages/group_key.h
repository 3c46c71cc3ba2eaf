#pragma once

#include "formula/value.h"

#include <cstddef>

namespace plenwick {

// Group-by cells are keys under the formulas' value equality (1 and 1.0 one key, -0.0 and
// 0.0 one key, texts by code units, date-times by moment and UTC flag, lists and maps by
// identity), except that every NaN is one key: a NaN equals nothing in a formula, but
// rows with NaN cells still fall into one group rather than one group each.
bool groupKeyEquals(const Value &a, const Value &b);
// A hash that agrees with groupKeyEquals: equal keys hash alike.
size_t groupKeyHash(const Value &value);

} // namespace plenwick
