#pragma once

#include "core/value.h"

#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace plenwick {

class RuntimeContext;
struct TableRow;

// A field of a column-aware text that cannot be filled: a column that is not in the table, a
// variable that is missing or none, a field without an id.
class ColumnAwareTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a field's inner text names: split at every ":", the first part exactly "COLUMN" or
// "VAR" (letter case counts), the id the second part when there is one (further parts are
// ignored). None for a field of another kind. The run and the editors read fields alike.
struct ColumnAwareField {
    bool isVar = false;
    bool hasId = false;
    QString id;
};
std::optional<ColumnAwareField> columnAwareField(const QString &inner);

// A text with "{::COLUMN:<id>}" and "{::VAR:<id>}" fields (AI prompts, web-hook bodies),
// read once with the template lexer and then filled for one row at a time. A field stands
// for the text form of the cell or variable it names, "UNKNOWN" when that is none; fields
// of other kinds stand for nothing; every other character stands for itself. Kinds are
// compared exactly, case included.
class ColumnAwareText {
public:
    enum class FieldKind { column, variable };
    // The value a field names; throws ColumnAwareTextError when there is none to take.
    using Lookup = std::function<Value(FieldKind kind, const QString &id)>;

    explicit ColumnAwareText(const QString &text);

    const QString &text() const { return m_text; }
    bool hasFields() const { return !m_fields.empty(); }

    // Columns are the row's cells at their index in the context's column map; variables are
    // the context's. Throws ColumnAwareTextError.
    QString fill(const RuntimeContext &context, const TableRow &row) const;
    QString fill(const Lookup &lookup) const;

private:
    struct Field {
        qsizetype literalEnd = 0; // the literal text before the field ends here
        FieldKind kind = FieldKind::column;
        QString id;
        bool hasId = true;
    };

    QString m_text;
    QString m_literals; // the literal characters of the text, in order
    std::vector<Field> m_fields;
};

// Fills the text for the row in one go, for callers that fill a text once.
QString fillColumnAwareText(
    const QString &text, const RuntimeContext &context, const TableRow &row);

} // namespace plenwick
