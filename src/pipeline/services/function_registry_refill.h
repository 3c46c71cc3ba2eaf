#pragma once

#include <functional>

namespace plenwick {

// Constructing a pipeline store refills the formula function registry (at start, on every
// sign-in and sign-out, in shared mode) with the built-in function table. The table is made
// once per process, so a refill while a run's formulas are on worker threads finds it in place
// and changes nothing. Tests may install another refill to observe the calls; an empty one
// restores the built-in table.
using FunctionRegistryRefill = std::function<void()>;
void setFunctionRegistryRefill(FunctionRegistryRefill refill);
// Runs the installed refill, if any.
void refillFunctionRegistry();

} // namespace plenwick
