#pragma once

#include <QString>

namespace plenwick {

// The two value types of a web hook that read the reply body as JSON.

// {"status_code":<status>,"content":<the body's JSON, or the body as a JSON string when it
// is not JSON>}, written without spaces.
QString statusAndContentText(int status, const QString &body);

// The plain texts of the values the JSONPath query selects in the body's JSON, joined with
// ","; "" when nothing matches. Throws when the body is not JSON, the query does not read,
// or the selection is too large (JsonPathLimitError: see JsonPathQuery::select and
// maySelectText).
QString jsonPathText(const QString &query, const QString &body);

} // namespace plenwick
