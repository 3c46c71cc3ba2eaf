#pragma once

#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace plenwick {

// Parsed JSON keeps key order and keeps integers apart from doubles (3 vs 3.0).
using Json = nlohmann::ordered_json;

// A value that JSON cannot hold (a NaN or infinite number).
class JsonWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Compact JSON text (no spaces or line breaks). Doubles use the system's number text
// ("1.0", "1e-7", "1e+21") rather than the library's float format, so stored documents and
// output files read the same everywhere. Texts escape only '"', '\' and control characters;
// everything else is written as it is. Throws JsonWriteError for a non-finite number.
std::string writeJson(const Json &json);
void appendJson(std::string &out, const Json &json);

// The pieces, for writers that stream large outputs without building a Json first.
void appendJsonString(std::string &out, std::string_view utf8);
void appendJsonNumber(std::string &out, double value);
void appendJsonInteger(std::string &out, int64_t value);

} // namespace plenwick
