#pragma once

#include "pipeline/model/table_column.h"
#include "ui/models/formula_input_state.h"
#include "ui/models/test_values.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QListView;

namespace plenwick {

class AdaptiveScaffold;
class ChipsInput;
class ChipsInputEditingController;
class FormulaSuggestionModel;

// Receives the stored formula, "=" included.
using FormulaSave = std::function<void(const QString &formula)>;

// What the formula editor opens on: the columns and variables it offers, its formula and
// the test values typed on its chips.
struct FormulaInputOptions {
    ColumnList columns;
    ColumnList variables;
    bool wide = false;
    QString formula;
    TestValuesPtr testData;
};

// The formula editor (key "formula_editor"): the formula field with its chips ("formula_input"),
// the status line ("formula_status") and the grouped suggestions ("formula_suggestions"),
// in a 600-wide dialog when wide and a full page otherwise. The formula is validated on
// opening and 200 ms after the last change; "Save" is enabled while it parses and hands the
// stored formula to onSave. Test values typed on the chips stay in testData.
class FormulaInput : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString statusText READ statusText)
    Q_PROPERTY(bool statusIsError READ statusIsError)
    Q_PROPERTY(bool savable READ savable)
public:
    FormulaInput(FormulaInputOptions setup, FormulaSave onSave, QWidget *parent = nullptr);
    ~FormulaInput() override;

    static constexpr const char *debounceTag = "validate-deboncer";
    static constexpr int debounceMilliseconds = 200;

    const FormulaInputState &state() const { return m_state; }
    ChipsInputEditingController *controller() const { return m_controller; }
    ChipsInput *field() const { return m_field; }
    QListView *suggestionList() const { return m_list; }
    AdaptiveScaffold *scaffold() const { return m_scaffold; }
    QString statusText() const { return m_state.statusText(); }
    bool statusIsError() const;
    bool savable() const { return m_state.canSave(); }
    // How many validations have run since the page opened (the first one included).
    int validationCount() const { return m_validations; }

    // Picks an option as a tap on its tile does.
    void selectSuggestion(const FormulaInputOption &option);
    // Validates now and redraws (what the debounced call and the chips' sheets run).
    void validateNow();

private:
    void textListener();
    void showState();
    void openChip(int position);
    void openHelp(int row);
    void pick(int row);

    FormulaInputState m_state;
    bool m_wide;
    FormulaSave m_onSave;
    ChipsInputEditingController *m_controller = nullptr;
    ChipsInput *m_field = nullptr;
    QLabel *m_status = nullptr;
    QListView *m_list = nullptr;
    FormulaSuggestionModel *m_model = nullptr;
    AdaptiveScaffold *m_scaffold = nullptr;
    int m_validations = 1;
};

// Opens the formula editor over context's navigator (a dialog when wide) and completes when
// it closes.
QCoro::Task<void> openFormulaInput(
    QWidget *context, FormulaInputOptions options, FormulaSave onSave);

} // namespace plenwick
