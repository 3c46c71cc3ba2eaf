#pragma once

#include "core/value.h"
#include "pipeline/contracts/load_progress.h"

#include <QStringList>
#include <string_view>
#include <vector>

namespace plenwick {

// A JSON table as the loader holds it: the first object's keys as the column names, and every
// object's values in their file order: texts (in their compact form), integers, doubles,
// booleans, none for null, and lists and maps of them.
struct JsonTable {
    QStringList headerNames;
    std::vector<ValueList> rows;
};

// Reads well-formed UTF-8 (past any byte-order mark) that must be a JSON array of objects,
// with the platform reader's rules (key order kept, integers apart from doubles, the last of
// a repeated key, nesting limited). Throws ProcessorError "the file is not JSON: ..." for a
// text that is not JSON, and only then "the file is not a JSON array of objects".
//
// One scan cuts the array into its elements, which are read on workerThreads() threads as
// documents of their own, each made into values and let go at once, and set in order; a text
// the scan cannot cut plainly, or whose reading fails anywhere, is read again as one document
// with its elements handed on one at a time, which gives the errors their places. Either way
// the table is the same. `progress` follows the elements read.
JsonTable readJsonTable(std::string_view utf8, LoadProgress *progress = nullptr);

// For tests: the one reading alone, whatever the text.
JsonTable readJsonTableAsOneDocument(std::string_view utf8);

} // namespace plenwick
