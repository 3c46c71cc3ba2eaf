// The writing half of the CSV codec; the reader lives in csv_codec.cpp.
#include "pipeline/io/csv_codec.h"
#include "pipeline/io/utf8_append.h"

#include <string_view>

namespace plenwick {

namespace {

// In UTF-8 these characters are their single ASCII byte, which no other character's bytes
// contain, so the converted field can be searched bytewise.
bool needsQuotes(std::string_view utf8)
{
    for (const char c : utf8) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return true;
    }
    return false;
}

} // namespace

void appendCsvField(std::string &out, QStringView field)
{
    // Converted once; the rare field that needs quotes is then quoted from its bytes.
    const size_t start = out.size();
    appendUtf8(out, field);
    if (!needsQuotes(std::string_view(out).substr(start)))
        return;
    const std::string bytes = out.substr(start);
    out.resize(start);
    out.push_back('"');
    for (const char c : bytes) {
        out.push_back(c);
        if (c == '"')
            out.push_back('"');
    }
    out.push_back('"');
}

void CsvWriter::beginRow()
{
    m_text.seal();
    if (m_rowCount > 0)
        m_text.tail() += "\r\n";
    ++m_rowCount;
    m_firstField = true;
}

void CsvWriter::addRow(std::span<const QString> fields)
{
    beginRow();
    for (const QString &field : fields)
        appendCsvField(nextField(), field);
}

} // namespace plenwick
