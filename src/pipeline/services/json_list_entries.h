#pragma once

#include <QString>
#include <optional>
#include <string_view>
#include <vector>

namespace plenwick {

// The elements of a JSON array text, each as its own text, found by their brackets and
// quotes without parsing them, so that one element that does not parse (nested too deeply,
// say) leaves the others readable. Throws JsonReadError when the text is not one array.
std::vector<std::string_view> jsonArrayElements(std::string_view text);

// The text under `key` among the top-level keys of a JSON object text, read without parsing
// the rest; none when the key is absent or holds something else.
std::optional<QString> topLevelTextField(std::string_view objectText, std::string_view key);

} // namespace plenwick
