#pragma once

#include "platform/json_writer.h"

#include <functional>
#include <string_view>

namespace plenwick {

// Parses a JSON input file's text with the platform reader (key order kept, integers apart
// from doubles, nesting limited), handing each element of a top-level array to `element` as
// it is read instead of keeping it: such an array comes back empty, any other document whole.
// Throws ProcessorError "the file is not JSON: ...".
Json parseJsonInput(std::string_view utf8, const std::function<void(Json &element)> &element);

} // namespace plenwick
