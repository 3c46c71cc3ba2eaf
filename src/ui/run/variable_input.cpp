/*
 * Builds the page on which a run's variables are entered, with one editor per variable. Each edit
 * goes into the shared VariableInputState and then, through a shared Changed function, makes the
 * page ask again whether "Next" is offered. The editors exist before the page does, so that
 * function starts out empty and the constructor fills it in at its end. next() then either marks a
 * test as ready or stores the settings and opens the run.
 */
#include "ui/run/variable_input.h"

#include "pipeline/contracts/detached_task.h"
#include "pipeline/services/analytics_service.h"
#include "pipeline/services/service_pack.h"
#include "ui/kit/date_filter.h"
#include "ui/kit/outlined_dropdown.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/kit/theme_metrics.h"
#include "ui/run/build_rows.h"
#include "ui/run/wizard_step.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

constexpr int editorSpacing = 20;
constexpr int headingGap = 40;

// Asks the page frame again whether "Next" is offered; the editors are never rebuilt.
using Changed = std::function<void()>;

// The type is tested before the options: a date variable with options still gets the date editor,
// while a number with options gets the dropdown and not a text field.
QWidget *editorFor(const VariableInputState::Entry &entry,
    const std::shared_ptr<VariableInputState> &state, const Changed &changed, QWidget *parent)
{
    const TableColumn &variable = *entry.variable;
    const QString label = u"variable: "_s + variable.name;
    // Copied so that the callbacks do not depend on the entry reference.
    const QString key = entry.key;
    QWidget *editor = nullptr;
    if (variable.type == ColumnType::date) {
        editor = new DateFilter(
            entry.initialValue,
            [state, key, changed](const QString &formula) {
                state->storeDate(key, formula);
                changed();
            },
            label, parent);
    } else if (VariableInputState::hasOptions(variable)) {
        auto *dropdown = new OutlinedDropdown(label, parent);
        dropdown->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        dropdown->comboBox()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        dropdown->setItems(*variable.options);
        // A stored value the options no longer hold shows no choice.
        dropdown->setCurrentText(entry.initialValue);
        QObject::connect(dropdown, &OutlinedDropdown::chosen, parent,
            [state, key, changed](const QString &option) {
                state->store(key, option);
                changed();
            });
        editor = dropdown;
    } else {
        TextFieldOptions options;
        options.label = label;
        auto *field = new OutlinedTextField(options, parent);
        // Set before the signal is connected, so filling in the old value is not stored as an
        // edit.
        field->setText(entry.initialValue);
        if (variable.type == ColumnType::number) {
            // Limits the characters, not their order: "-1,5" and an empty text both pass.
            field->lineEdit()->setValidator(new QRegularExpressionValidator(
                QRegularExpression(u"[0-9.,\\-]*"_s), field->lineEdit()));
            field->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        }
        QObject::connect(field, &OutlinedTextField::textChanged, parent,
            [state, key, changed](const QString &text) {
                state->store(key, text);
                changed();
            });
        editor = field;
    }
    editor->setObjectName(u"var_"_s + key);
    return editor;
}

std::shared_ptr<VariableInputState> openState(const RunWizard &wizard)
{
    startDetached(wizard.pack->analyticsService().logEvent(u"OpenVariableInput"_s),
        logFailure(u"logging a usage event"_s));
    return std::make_shared<VariableInputState>(wizard.detail, wizard.config);
}

// The scroll area owns the form but has no parent itself, so the caller must take it over.
QWidget *variablesBody(
    const std::shared_ptr<VariableInputState> &state, const std::shared_ptr<Changed> &changed)
{
    auto *form = new QWidget;
    form->setObjectName(u"variable_input_form"_s);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(editorSpacing);
    auto *heading = new QLabel(u"Input variables"_s, form);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * sectionTitleScale);
    heading->setFont(font);
    column->addWidget(heading);
    // The layout adds its own spacing of 20, so 40 - 20 = 20 more gives the full gap.
    column->addSpacing(headingGap - editorSpacing);
    // Looks through the shared pointer at each call instead of copying the function, which is
    // still empty while the editors are made.
    const Changed refresh = [changed] {
        if (*changed)
            (*changed)();
    };
    for (const VariableInputState::Entry &entry : state->entries())
        column->addWidget(editorFor(entry, state, refresh, form));
    column->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"variable_input_scroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(form);
    return scroll;
}

ScaffoldOptions variableOptions(const RunWizard &wizard,
    const std::shared_ptr<VariableInputState> &state, const std::shared_ptr<Changed> &changed)
{
    ScaffoldOptions options
        = wizardStepOptions<VariableInput>(wizard, variablesBody(state, changed));
    // A function and not a value, since the answer changes with the stored edits.
    options.savable = [state] { return state->savable(); };
    return options;
}

} // namespace

// Makes the state and the Changed function here so that the base class and the members use the
// same objects. The wizard is copied, not moved, because openState() reads it in the same argument
// list, whose evaluation order is not fixed.
VariableInput::VariableInput(RunWizard wizard, QWidget *parent) :
    VariableInput(wizard, openState(wizard), std::make_shared<Changed>(), parent)
{
}

// The base class is initialised first, so variableOptions() builds the editors before the members
// take wizard and state by move.
VariableInput::VariableInput(RunWizard wizard, std::shared_ptr<VariableInputState> state,
    std::shared_ptr<Changed> changed, QWidget *parent) :
    AdaptiveScaffold(variableOptions(wizard, state, changed), parent),
    m_wizard(std::move(wizard)), m_state(std::move(state))
{
    setObjectName(u"variable_input"_s);
    // The editors were made before the frame: from now on each change asks it again.
    *changed = [self = QPointer(this)] {
        if (self)
            self->refresh();
    };
}

QCoro::Task<SaveResult> VariableInput::next()
{
    QPointer self(this);
    // A local copy keeps the wizard valid while storeRunSettings() holds a reference to it, even
    // if the page is deleted meanwhile.
    const RunWizard wizard = m_wizard;
    startDetached(wizard.pack->analyticsService().logEvent(u"FinishVariableInput"_s),
        logFailure(u"logging a usage event"_s));
    // A test stores nothing and opens no run: it sets the flag in the shared config and closes.
    if (wizard.config->isTest) {
        wizard.config->testReady = true;
        co_return SaveResult::close;
    }
    // The page is checked after the await, since it may have gone while the settings were being
    // stored.
    if (!co_await storeRunSettings(this, wizard) || !self)
        co_return SaveResult::stayOpen;
    co_return co_await openRunWithBuiltRows(this, wizard);
}

QWidget *makeVariableInput(RunWizard wizard)
{
    return new VariableInput(std::move(wizard));
}

} // namespace plenwick
