#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace plenwick {

// The text a field "{::COLUMN:<id>}" / "{::VAR:<id>}" of a column-aware text is replaced by,
// or none to give up the whole walk.
using ColumnAwareFieldText = std::function<std::optional<QString>(const QString &id, bool isVar)>;

// A column-aware text read with the template lexer: every character outside a field is
// copied, a field with an id becomes what fieldText gives, any other field is dropped. None
// as soon as fieldText gives none.
std::optional<QString> rewriteColumnAwareFields(
    const QString &text, const ColumnAwareFieldText &fieldText);

} // namespace plenwick
