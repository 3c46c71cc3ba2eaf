#pragma once

#include "pipeline/model/table_column.h"
#include "ui/models/test_values.h"
#include "ui/models/text_with_formula_state.h"

#include <QWidget>
#include <functional>

class QAction;

namespace plenwick {

class OutlinedTextField;

// Receives (value, isFormula) after every change; a formula value includes its "=".
using TextOrFormulaChanged = std::function<void(const QString &value, bool isFormula)>;

// What the setting starts with: the columns and variables its formula editor offers, its
// value and mode, its label, and the test values of the editor's chips.
struct TextWithFormulaOptions {
    ColumnList columns;
    ColumnList variables;
    bool wide = false;
    bool isFormula = false;
    QString value;
    QString label;
    TestValuesPtr testData;
};

// A one-line setting that is a plain text or a formula (key "text_with_formula_input").
// Text mode edits in place; typing a leading "=" switches to formula mode and opens the
// formula editor. Formula mode shows the formula without its "=", read-only, with a
// functions icon before it and a close button ("formula_clear") after it; tapping the field
// (or Enter on it) opens the editor on it, the close button empties it back to text mode.
class TextWithFormulaInput : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString value READ value)
    Q_PROPERTY(bool formula READ isFormula)
public:
    TextWithFormulaInput(
        TextWithFormulaOptions options, TextOrFormulaChanged onChanged, QWidget *parent = nullptr);

    const QString &value() const { return m_state.value(); }
    bool isFormula() const { return m_state.isFormula(); }
    OutlinedTextField *field() const { return m_field; }
    QAction *clearAction() const { return m_clear; }
    // The columns the formula editor offers from its next opening on.
    void setColumns(ColumnList columns) { m_columns = std::move(columns); }
    const ColumnList &columns() const { return m_columns; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void typed(const QString &text);
    void openEditor(const QString &formula);
    void clear();
    // Shows the state's text, without taking it for a change, and its mode.
    void resync();
    void showMode();

    ColumnList m_columns;
    ColumnList m_variables;
    bool m_wide;
    TextWithFormulaState m_state;
    TextOrFormulaChanged m_onChanged;
    TestValuesPtr m_testData;
    OutlinedTextField *m_field = nullptr;
    QAction *m_functions = nullptr;
    QAction *m_clear = nullptr;
    bool m_showing = false;
    bool m_resyncing = false;
};

} // namespace plenwick
