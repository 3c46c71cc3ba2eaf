#pragma once

#include "ui/kit/adaptive_scaffold.h"
#include "ui/models/variable_input_model.h"
#include "ui/run/run_wizard.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

namespace plenwick {

// The page "Input variables" (objectName "variable_input"): one editor per variable the run
// asks for ("var_<id>"): the date value editor for a date, a drop-down for a variable with
// options, else a text field (a number's passes only digits, ".", "," and "-"). Values are
// stored as they change; "Next" is enabled once each has an acceptable value. "Next" stores
// the settings (not in shared runs), builds the rows and opens the run dialog; in a stage
// test it only marks the test ready.
class VariableInput : public AdaptiveScaffold {
    Q_OBJECT
public:
    static constexpr int dialogWidth = 450;
    static constexpr int dialogMaxHeight = 800;

    explicit VariableInput(RunWizard wizard, QWidget *parent = nullptr);

    const RunWizard &wizard() const { return m_wizard; }
    const VariableInputState &state() const { return *m_state; }
    QCoro::Task<SaveResult> next();

private:
    VariableInput(RunWizard wizard, std::shared_ptr<VariableInputState> state,
        std::shared_ptr<std::function<void()>> changed, QWidget *parent);

    RunWizard m_wizard;
    std::shared_ptr<VariableInputState> m_state;
};

QWidget *makeVariableInput(RunWizard wizard);

} // namespace plenwick
