/*
 * Rebuilds a column-aware text from its lexer tokens into a fresh string, asking the caller's
 * callback what each reference turns into, with no state kept between walks.
 */
#include "ui/models/column_aware_walk.h"

#include "core/lexer_simple.h"
#include "pipeline/fill/column_aware_text.h"

namespace plenwick {

std::optional<QString> rewriteColumnAwareFields(
    const QString &text, const ColumnAwareFieldText &fieldText)
{
    QString out;
    out.reserve(text.size());
    for (const Token &token : lexAllSimple(text)) {
        if (token.type == TokenType::eof)
            break;
        if (token.type != TokenType::name) {
            out += token.text;
            continue;
        }
        const std::optional<ColumnAwareField> field = columnAwareField(token.text);
        if (!field || !field->hasId)
            continue; // date fields and fields without id are dropped
        const std::optional<QString> replaced = fieldText(field->id, field->isVar);
        // What was already written to out is thrown away, so the caller gets the whole text or
        // none.
        if (!replaced)
            return std::nullopt;
        out += *replaced;
    }
    return out;
}

} // namespace plenwick
