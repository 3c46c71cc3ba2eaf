#pragma once

#include "pipeline/model/json_read.h"
#include "pipeline/stages/filter_operator.h"

#include <QString>
#include <vector>

namespace plenwick {

class FilterLiterals;
class RuntimeContext;
class StageContext;

// One node of a filter's condition tree. A group combines its children with the formula
// function named by `op` ("AND" or "OR"); a leaf tests one column with an operator
// against a value or a variable. The whole tree becomes one formula (see FilterMatcher to
// run it over rows).
class FilterCondition {
public:
    QString op = QStringLiteral("AND"); // groups: "AND" or "OR"
    std::vector<FilterCondition> conditions; // groups: the children, in order
    QString columnId; // leaves: the column tested
    QString value; // leaves: text, number literal, date expression, or a variable id
    Operator operator_ = Operator::textEqual; // leaves: the test
    bool caseSensitive = true; // false: the column (and a text value) go through LOWER
    bool group = false;
    bool useVar = false; // leaves: compare with the variable whose id is `value`

    explicit FilterCondition(bool group) : group(group) {}

    // Groups: no child is invalid. Leaves: the column exists in `ctx.columns`, the operator
    // suits its type, and the value is set (any value for the blank tests; for a number
    // column a decimal such as "-0.5", blanks trimmed), or with `useVar` names one of
    // `ctx.variables`.
    bool valid(const StageContext &ctx) const;
    // The value a number leaf may compare with: "-?[0-9]+(\.[0-9]*)?" once blanks are trimmed.
    static bool numberLiteral(const QString &value);
    // A deep copy; the children are values, so a plain copy is one.
    FilterCondition clone() const { return *this; }

    // The formula text of the tree against the run's columns. Throws EvaluationError
    // (missing value) for a leaf whose column is not in the run.
    QString formula(const RuntimeContext &ctx) const;
    // The same, writing the texts it quotes through `literals`.
    QString formula(const RuntimeContext &ctx, FilterLiterals &literals) const;

    static FilterCondition fromJson(const JsonReader &json);
    Json toJson() const;

    bool operator==(const FilterCondition &) const = default;
};

} // namespace plenwick
