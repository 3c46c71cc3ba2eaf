// The writing half of the CSV codec; the reader lives in csv_codec.cpp.
#include "pipeline/io/csv_codec.h"
#include "pipeline/io/utf8_append.h"

namespace plenwick {

namespace {

bool needsQuotes(QStringView field)
{
    for (const QChar c : field) {
        const char16_t u = c.unicode();
        if (u == u',' || u == u'"' || u == u'\r' || u == u'\n')
            return true;
    }
    return false;
}

} // namespace

void appendCsvField(std::string &out, QStringView field)
{
    if (!needsQuotes(field)) {
        appendUtf8(out, field);
        return;
    }
    out.push_back('"');
    qsizetype from = 0;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == u'"') {
            appendUtf8(out, field.sliced(from, i + 1 - from));
            out.push_back('"');
            from = i + 1;
        }
    }
    appendUtf8(out, field.sliced(from));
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
