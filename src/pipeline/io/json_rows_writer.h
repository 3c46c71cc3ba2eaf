#pragma once

#include "formula/value.h"

#include <QStringList>

#include <span>
#include <string>
#include <vector>

namespace plenwick {

// A JSON output file: one array of objects, streamed into one buffer without building a
// document. Output is compact; keys follow the header, and a name that occurs twice in the
// header is one key at its first position holding the value of its last position.
class JsonRowsWriter {
public:
    explicit JsonRowsWriter(const QStringList &headers);

    // One object from values by header position. Throws JsonWriteError, leaving the
    // buffer unusable, for a number that is not finite.
    void addRow(std::span<const Value> values);

    // The whole array, UTF-8.
    std::string finish();
    qsizetype rowCount() const { return m_rowCount; }

private:
    struct Key {
        std::string prefix; // "\"name\":", led by "," after the first key
        qsizetype position; // where its value stands in a row
    };
    std::vector<Key> m_keys;
    std::string m_text = "[";
    qsizetype m_rowCount = 0;
};

// One value as JSON: none as null, texts escaped, numbers in the default number text,
// date-times as the string of their default text, lists as arrays, maps as objects.
// Throws JsonWriteError for a number that is not finite.
void appendJsonValue(std::string &out, const Value &value);

} // namespace plenwick
