#pragma once

#include <QString>
#include <QStringView>

#include <span>
#include <string>

namespace plenwick {

// CSV output text: fields separated by ",", rows by "\r\n". A field holding a comma, a
// double quote, a carriage return or a line feed is enclosed in double quotes with every
// double quote inside doubled; other fields are written bare. A row of no fields, or of
// one empty field, is an empty line.
class CsvWriter {
public:
    // Starts a new row: the line end that separates it from the row before, if any.
    void addRow(std::span<const QString> fields);
    void addRow(std::initializer_list<QString> fields)
    {
        addRow(std::span<const QString>(fields.begin(), fields.size()));
    }

    // The rows so far, UTF-8, with no line end after the last row.
    const std::string &text() const { return m_text; }
    std::string takeText() { return std::move(m_text); }
    qsizetype rowCount() const { return m_rowCount; }

private:
    std::string m_text;
    qsizetype m_rowCount = 0;
};

// One field as CSV, quoted when it must be.
void appendCsvField(std::string &out, QStringView field);

} // namespace plenwick
