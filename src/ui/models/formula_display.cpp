/*
 * Turns stored formulas and column-aware texts into readable text by putting the name of a column
 * or variable where its id stood. The two formula functions share one walk and differ just in the
 * callback that words a reference; the column-aware one hands the same braced wording to
 * rewriteColumnAwareFields. No formula is evaluated here, and an id that is not found gives a
 * marker in the text instead of a failure.
 */
#include "ui/models/formula_display.h"

#include "ui/models/column_aware_walk.h"
#include "ui/models/formula_walk.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// The result is borrowed from the list and must not outlive it; null means that no entry has this
// id.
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
    const std::optional<QString> out = rewriteColumnAwareFields(
        text, [&ctx](const QString &id, bool isVar) -> std::optional<QString> {
            return braced(ctx, id, isVar);
        });
    return *out; // a braced name is always given
}

QString displayFormula(
    const QString &formula, const ColumnList &columns, const ColumnList &variables)
{
    return walkFormula(formula, [&](const QString &id, bool isVar) {
        // With id a named Price, COLUMN("a")+1 becomes [Price]+1; without such a column it becomes
        // #ERR+1.
        const TableColumn *found = findById(isVar ? variables : columns, id);
        return found ? u'[' + found->name + u']' : u"#ERR"_s;
    });
}

} // namespace plenwick
