#include "pipeline/services/function_registry_refill.h"

namespace plenwick {

namespace {

FunctionRegistryRefill &installedRefill()
{
    static FunctionRegistryRefill refill;
    return refill;
}

} // namespace

void setFunctionRegistryRefill(FunctionRegistryRefill refill)
{
    installedRefill() = std::move(refill);
}

void refillFunctionRegistry()
{
    if (const FunctionRegistryRefill &refill = installedRefill())
        refill();
}

} // namespace plenwick
