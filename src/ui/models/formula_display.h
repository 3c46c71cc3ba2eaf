#pragma once

#include "pipeline/model/stage_context.h"

#include <QString>

namespace plenwick {

// One readable line for read-only fields and tiles. Formulas come without their "=".
// A reference of a formula becomes "{COLUMN: name}" / "{VAR: name}", or "N/A" for the name
// when ctx has no such column or variable.
QString displayFormulaInput(const QString &formula, const StageContext &ctx);
// The fields COLUMN:<id> and VAR:<id> of a column-aware text as above; other fields are
// dropped, every other character is copied.
QString displayColumnAwareInput(const QString &text, const StageContext &ctx);
// A reference becomes "[name]", or "#ERR" when the column or variable does not exist.
QString displayFormula(
    const QString &formula, const ColumnList &columns, const ColumnList &variables);

} // namespace plenwick
