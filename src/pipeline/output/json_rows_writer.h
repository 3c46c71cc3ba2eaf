#pragma once

#include "core/value.h"
#include "pipeline/io/json_value_write.h"
#include "pipeline/io/text_chunks.h"

#include <QStringList>
#include <concepts>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plenwick {

// The text of a JSON output file, kept without the keys that every row repeats (about a
// third less memory for typical tables) and put together again when it is read.
class JsonRows {
public:
    // The whole text in order, in pieces of about a megabyte.
    void forEachPiece(const std::function<void(std::string_view)> &take) const;
    // The length of the whole text in bytes.
    size_t size() const;
    std::string text() const;

    // The rows of parts made by writers of the same header, one part after the other.
    static JsonRows joined(std::vector<JsonRows> parts);

private:
    friend class JsonRowsWriter;

    std::vector<std::string> m_prefixes; // of each key, in order
    // Each row's values in key order, every value followed by valueEnd and every row by rowEnd.
    std::vector<std::string> m_chunks;
    qsizetype m_rowCount = 0;
};

// A JSON output file: one array of objects, streamed without building a document. Output
// is compact; keys follow the header, and a name that occurs twice in the header is one key
// at its first position holding the value of its last position.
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
        ++m_rowCount;
        for (const Key &key : m_keys) {
            appendValue(out, key.position);
            out.push_back(valueEnd);
        }
        out.push_back(rowEnd);
    }

    // The whole array, UTF-8.
    JsonRows finish();
    qsizetype rowCount() const { return m_rowCount; }

    // Control characters never stand unescaped in JSON text, so they can end values.
    static constexpr char valueEnd = '\x1f';
    static constexpr char rowEnd = '\x1e';

private:
    struct Key {
        std::string prefix; // "\"name\":", led by "," after the first key
        qsizetype position; // where its value stands in a row
    };
    std::vector<Key> m_keys;
    TextChunks m_text;
    qsizetype m_rowCount = 0;
};

} // namespace plenwick
