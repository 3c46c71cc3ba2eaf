#include "ui/models/formula_display.h"

#include "core/lexer_simple.h"
#include "pipeline/fill/column_aware_text.h"
#include "ui/models/formula_walk.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

const TableColumn *findById(const ColumnList &list, const QString &id)
{
    for (const ColumnPtr &column : list) {
        if (column->id == id)
            return column.get();
    }
    return nullptr;
}

using ReferenceText = std::function<QString(const QString &id, bool isVar)>;

QString walkFormula(const QString &formula, const ReferenceText &reference)
{
    QString out;
    out.reserve(formula.size());
    for (const FormulaPiece &piece : formulaPieces(formula)) {
        if (piece.kind == FormulaPiece::Kind::reference)
            out += reference(piece.id, piece.isVar);
        else
            out += pieceText(formula, piece);
    }
    return out;
}

QString braced(const StageContext &ctx, const QString &id, bool isVar)
{
    const TableColumn *found = findById(isVar ? ctx.variables : ctx.columns, id);
    return (isVar ? u"{VAR: "_s : u"{COLUMN: "_s) + (found ? found->name : u"N/A"_s) + u'}';
}

} // namespace

QString displayFormulaInput(const QString &formula, const StageContext &ctx)
{
    return walkFormula(
        formula, [&](const QString &id, bool isVar) { return braced(ctx, id, isVar); });
}

QString displayColumnAwareInput(const QString &text, const StageContext &ctx)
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
        if (field && field->hasId)
            out += braced(ctx, field->id, field->isVar);
    }
    return out;
}

QString displayFormula(
    const QString &formula, const ColumnList &columns, const ColumnList &variables)
{
    return walkFormula(formula, [&](const QString &id, bool isVar) {
        const TableColumn *found = findById(isVar ? variables : columns, id);
        return found ? u'[' + found->name + u']' : u"#ERR"_s;
    });
}

} // namespace plenwick
