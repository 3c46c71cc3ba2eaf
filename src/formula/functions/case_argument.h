#pragma once

#include "formula/functions/function.h"

namespace plenwick {

// An argument of a test that may ignore case (FIND, STARTSWITH, ENDSWITH, EQ: what a filter
// that ignores case wraps in LOWER). For LOWER(x) where x is a text that lowers unit by unit
// (lowersUnitByUnit), `value` is x's text and `lowered` says the test reads it through the
// lower-case mapping (platform/lowered_view.h) instead of lowering it. Otherwise `value` is
// the argument's value, LOWER's result made as LOWER makes it.
struct CaseArgument {
    Value value;
    bool lowered = false;

    // The argument's value as the test reads it the full way.
    Value full() const;
};

// Evaluates args[index] as evaluateArgument does, with LOWER's failures where LOWER has them.
CaseArgument caseArgument(const Arguments &args, size_t index, const EvalContext &context);

} // namespace plenwick
