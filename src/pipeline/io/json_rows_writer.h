#pragma once

#include "formula/value.h"
#include "pipeline/io/text_chunks.h"

#include <QStringList>

#include <concepts>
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

    // One object whose values are written in place: appendValue(out, position) appends
    // the JSON of the value at that header position, once for each key.
    template <class AppendValue>
        requires std::invocable<AppendValue &, std::string &, qsizetype>
    void addRow(AppendValue &&appendValue)
    {
        m_text.seal();
        std::string &out = m_text.tail();
        if (m_rowCount > 0)
            out.push_back(',');
        ++m_rowCount;
        out.push_back('{');
        for (const Key &key : m_keys) {
            out += key.prefix;
            appendValue(out, key.position);
        }
        out.push_back('}');
    }

    // The whole array, UTF-8, in chunks.
    std::vector<std::string> finish();
    qsizetype rowCount() const { return m_rowCount; }

private:
    struct Key {
        std::string prefix; // "\"name\":", led by "," after the first key
        qsizetype position; // where its value stands in a row
    };
    std::vector<Key> m_keys;
    TextChunks m_text;
    qsizetype m_rowCount = 0;
};

// One value as JSON: none as null, texts escaped, numbers in the default number text,
// date-times as the string of their default text, lists as arrays, maps as objects.
// Throws JsonWriteError for a number that is not finite.
void appendJsonValue(std::string &out, const Value &value);

// A text as a JSON string: '"', '\' and control characters escaped, everything else as
// UTF-8.
void appendJsonText(std::string &out, QStringView text);

} // namespace plenwick
