#pragma once

#include "core/value.h"

#include <QStringView>
#include <string>

namespace plenwick {

// Values written as JSON text, for the JSON output files and for the cells of a JSON file
// shown as they were read.

// One value as JSON: none as null, texts escaped, numbers in the default number text,
// date-times as the string of their default text, lists as arrays, maps as objects.
// Throws JsonWriteError for a number that is not finite.
void appendJsonValue(std::string &out, const Value &value);

// A text as a JSON string: '"', '\' and control characters escaped, everything else as
// UTF-8.
void appendJsonText(std::string &out, QStringView text);

} // namespace plenwick
