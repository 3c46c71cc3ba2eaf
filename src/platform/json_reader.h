#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

namespace plenwick {

// A text that is not valid JSON; the text says where and why.
class JsonTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a JSON text. Key order is kept; a number without fraction and exponent is an
// integer (one beyond the 64-bit range is a double); a repeated key keeps its first place
// and its last value; nesting deeper than jsonDepthLimit fails. Reading takes time linear in
// the text, however many keys an object has. Throws JsonTextError.
constexpr int jsonDepthLimit = 512;
nlohmann::ordered_json readJson(std::string_view utf8);
nlohmann::ordered_json readJson(const QString &text);
inline nlohmann::ordered_json readJson(const char *utf8)
{
    return readJson(std::string_view(utf8));
}

// Reads a JSON text as readJson does, except that the elements of a top-level array are not
// kept: each is handed to `element` as soon as it is read whole, and the array comes back
// empty. Any other document comes back whole. A large array is thus read holding one element
// at a time. Throws JsonTextError as readJson does, after the elements read before the fault
// were handed on.
using JsonElementSink = std::function<void(nlohmann::ordered_json &element)>;
nlohmann::ordered_json readJsonElements(std::string_view utf8, const JsonElementSink &element);

} // namespace plenwick
