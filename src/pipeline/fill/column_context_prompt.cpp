#include "pipeline/fill/column_context_prompt.h"

#include "pipeline/fill/column_aware_text.h"

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

const QString firstMark = u"[FIRST]"_s;
const QString endMark = u"[END]"_s;
const QString keyMark = u"[KEY::"_s;

} // namespace

QString ColumnContextPrompt::text() const
{
    QString stored = firstMark;
    if (contextColumn)
        stored += keyMark + *contextColumn + u']';
    return stored + firstPrompt + endMark + followingPrompt;
}

ColumnContextPrompt ColumnContextPrompt::encode(
    const RuntimeContext &context, const TableRow &row) const
{
    ColumnContextPrompt filled;
    filled.firstPrompt = fillColumnAwareText(firstPrompt, context, row);
    filled.followingPrompt = fillColumnAwareText(followingPrompt, context, row);
    if (contextColumn)
        filled.contextColumn
            = fillColumnAwareText(u"{::COLUMN:"_s + *contextColumn + u'}', context, row);
    return filled;
}

std::optional<ColumnContextPrompt> columnContexted(const QString &text)
{
    if (!text.startsWith(firstMark))
        return std::nullopt;
    // Only the first "[END]" splits: a later one is part of the following prompt, so a
    // prompt read and written again loses nothing.
    const QString rest = text.mid(firstMark.size());
    const qsizetype end = rest.indexOf(endMark);
    ColumnContextPrompt prompt;
    prompt.firstPrompt = end < 0 ? rest : rest.left(end);
    prompt.followingPrompt = end < 0 ? QString() : rest.mid(end + endMark.size());
    // The key is read as \[KEY::([^\]]*)\]: it ends at the first "]", so a "]" later in the
    // first prompt stays part of the prompt. Without any "]" there is no key.
    if (prompt.firstPrompt.startsWith(keyMark)) {
        const qsizetype close = prompt.firstPrompt.indexOf(u']', keyMark.size());
        if (close >= 0) {
            prompt.contextColumn = prompt.firstPrompt.mid(keyMark.size(), close - keyMark.size());
            prompt.firstPrompt = prompt.firstPrompt.mid(close + 1);
        }
    }
    return prompt;
}

} // namespace plenwick
