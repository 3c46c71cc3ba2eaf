#pragma once

#include "platform/json_writer.h"

#include <string_view>

namespace plenwick {

// Parses a JSON input file's text with the platform reader (key order kept, integers apart
// from doubles, nesting limited). Throws ProcessorError "the file is not JSON: ...".
Json parseJsonInput(std::string_view utf8);

} // namespace plenwick
