#pragma once

#include "core/value.h"
#include "formula/column_index.h"
#include "formula/evaluate_exception.h"
#include "formula/size_limits.h"

#include <QHash>
#include <QString>
#include <span>

namespace plenwick {

// The run's variables: variable id (or another key, such as the group stage's temporary
// one) to its value.
using Variables = QHash<QString, Value>;

// Gives every variable texts of its own (see Value::relocated): evaluations on several
// threads that read one text would all count references on it, and wait on each other at
// every row.
inline void relocateTexts(Variables &variables)
{
    Value::RelocatedTexts copies;
    for (auto it = variables.begin(); it != variables.end(); ++it)
        *it = it->relocated(copies);
}

// What one evaluation reads: the column index of the stage, the current row's cells and
// the variables. A stage builds the index once and moves the context from row to row with
// setRow(), so evaluating a row allocates nothing of its own. It also counts what the
// operations that multiply their arguments make for the row (size_limits.h).
class EvalContext {
public:
    // `fixedVariables`, where not 0, is a serial (newLookupSerial) of the variables' own: it
    // promises that they stay as they are for as long as any context carries that serial,
    // so that VAR may keep what it found from row to row.
    EvalContext(const ColumnIndex &columns, std::span<const Value> row, const Variables &variables,
        uint64_t fixedVariables = 0) :
        m_columns(&columns),
        m_row(row), m_variables(&variables), m_fixedVariables(fixedVariables)
    {
    }

    const ColumnIndex &columns() const { return *m_columns; }
    const std::vector<QString> &columnIds() const { return m_columns->columnIds(); }
    std::span<const Value> row() const { return m_row; }
    const Variables &variables() const { return *m_variables; }
    uint64_t fixedVariables() const { return m_fixedVariables; }

    void setRow(std::span<const Value> row)
    {
        m_row = row;
        m_made = 0;
        m_repeated = 0;
    }

    // Counts characters that a multiplying operation is about to make for this row; fails
    // with a range error once the row would make more than maxMadeTextLength.
    void chargeMade(qsizetype characters) const { charge(m_made, characters, maxMadeTextLength); }
    // The same for repeated texts, against maxRepeatedTextLength.
    void chargeRepeated(qsizetype characters) const
    {
        charge(m_repeated, characters, maxRepeatedTextLength);
    }

    // What the row has counted so far, of both kinds.
    struct Charges {
        qsizetype made = 0;
        qsizetype repeated = 0;
    };
    Charges charges() const { return { m_made, m_repeated }; }

private:
    const ColumnIndex *m_columns;
    std::span<const Value> m_row;
    const Variables *m_variables;
    uint64_t m_fixedVariables;
    mutable qsizetype m_made = 0;
    mutable qsizetype m_repeated = 0;

    static void charge(qsizetype &counted, qsizetype characters, qsizetype allowance)
    {
        if (characters > allowance - counted)
            throw EvaluationError::range(
                QStringLiteral("the formula would make more than %1 characters for one row")
                    .arg(allowance));
        counted += characters;
    }
};

} // namespace plenwick
