#pragma once

#include <QString>
#include <optional>

namespace plenwick {

class RuntimeContext;
struct TableRow;

// An AI text prompt that keeps a conversation per value of a context column (or one for the
// whole stage without one): the first prompt opens a conversation, the following prompt
// continues it. Stored as "[FIRST][KEY::<column id>]<first>[END]<following>", or without the
// key part when there is no context column.
struct ColumnContextPrompt {
    QString firstPrompt;
    QString followingPrompt;
    std::optional<QString> contextColumn;

    // The stored text of the prompt.
    QString text() const;

    // The prompts filled for the row by the column-aware text rule, and the context column id
    // replaced by the text of the row's cell in that column. Throws ColumnAwareTextError for
    // a field that names an unknown column or a missing variable.
    ColumnContextPrompt encode(const RuntimeContext &context, const TableRow &row) const;

    bool operator==(const ColumnContextPrompt &) const = default;
};

// The prompt read from its stored text; none unless the text starts with "[FIRST]". The
// first "[END]" ends the first prompt and the key the first "]". Never fails.
std::optional<ColumnContextPrompt> columnContexted(const QString &text);

} // namespace plenwick
