#pragma once

#include "pipeline/model/stage_context.h"
#include "pipeline/stages/filter_condition.h"

#include <QString>
#include <vector>

namespace plenwick {

// The state of the leaf sheet: the leaf under edit, the change rules of its controls and
// what the sheet shows for it. The leaf is the caller's copy; finished() is what Save stores.
class FilterLeafModel {
public:
    // The forms of the value control, by the first rule that applies.
    enum class ValueForm { none, variable, date, text, number };

    static inline const QString emptyValueError = QStringLiteral(
        "Empty value is not allowed, please use is blank operator to match empty.");
    static inline const QString numberError
        = QStringLiteral("Enter a number such as 12 or -0.5, with a point before the decimals.");
    static inline const QString patternNote
        = QStringLiteral("Input pattern must follow ECMAScript RegExp format.");

    FilterLeafModel(FilterCondition leaf, StageContext ctx);

    const FilterCondition &leaf() const { return m_leaf; }
    const StageContext &ctx() const { return m_ctx; }
    // The leaf's column among the context's, or none.
    ColumnPtr column() const;

    // A column of another type (or the first one) resets the operator to the type's first
    // and clears the value; true when the value was cleared.
    bool chooseColumn(const ColumnPtr &column);
    void chooseOperator(Operator op);
    // Clears the value both ways.
    void setUseVar(bool on);
    void setCaseSensitive(bool on) { m_leaf.caseSensitive = on; }
    void setValue(const QString &value) { m_leaf.value = value; }

    // The operators the drop-down lists: typeOperatorMap for the column's type.
    std::vector<Operator> operators() const;
    bool blankTest() const;
    bool showsPatternNote() const;
    bool showsUseVar() const;
    bool showsCaseSensitive() const;
    ValueForm valueForm() const;
    // The variables of the column's type, for the "Variable" drop-down.
    ColumnList variables() const;
    // The text field's error line: "" when the value is fine.
    QString valueError() const;
    bool savable() const { return m_leaf.valid(m_ctx); }
    // The leaf as Save stores it: a case flag the sheet does not show is stored true, so a
    // number, date or blank test never compares lower-cased text.
    FilterCondition finished() const;

private:
    FilterCondition m_leaf;
    StageContext m_ctx;
};

} // namespace plenwick
