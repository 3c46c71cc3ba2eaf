#pragma once

#include "core/value.h"
#include "platform/jsonpath/jsonpath_query.h"

#include <nlohmann/json_fwd.hpp>

namespace plenwick {

// A JSON value as a formula value: objects become maps in their key order, arrays lists,
// strings texts, true and false booleans, null none; an integer stays an integer (one
// beyond the 64-bit range becomes a double) and every other number is a double.
Value valueFromJson(const nlohmann::ordered_json &json);

// The values of a JSONPath selection, each in its default text, joined by "," ("" when
// nothing was selected): texts unquoted, objects as "{a: 1}", arrays as "[1, 2.5]". A text
// that maySelectText refuses for a document of documentLength characters fails with a
// range error.
QString selectionText(const JsonPathQuery::NodeList &nodes, qsizetype documentLength = 0);

} // namespace plenwick
