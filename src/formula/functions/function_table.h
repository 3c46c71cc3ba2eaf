#pragma once

namespace plenwick {

// `register()` (a reserved word in C++): fills the registry with the built-in functions in
// their fixed order, with their argument bounds, hidden flags and help data. The function
// objects are made once per process: calling it again changes nothing while the registry
// holds them, and puts back any of them that was replaced or removed meanwhile.
void registerFunctions();

} // namespace plenwick
