#pragma once

#include <functional>

namespace plenwick {

// Constructing a pipeline store refills the formula function registry (at start, on every
// sign-in and sign-out, in shared mode). The built-in function table installs its `register`
// here; until it does, a refill does nothing.
using FunctionRegistryRefill = std::function<void()>;
void setFunctionRegistryRefill(FunctionRegistryRefill refill);
// Runs the installed refill, if any.
void refillFunctionRegistry();

} // namespace plenwick
