#pragma once

namespace plenwick {

// `register()` (a reserved word in C++): fills the registry with the built-in functions in
// their fixed order, with their argument bounds, hidden flags and help data. Calling it
// again puts new function objects under the same names in the same places.
void registerFunctions();

} // namespace plenwick
