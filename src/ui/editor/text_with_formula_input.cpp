/*
 * Provides a line edit that holds either plain text or a formula, with the formula edited on a
 * separate page. m_state decides which of the two applies; typed(), clear() and the page's save
 * callback change it and then report the value through m_onChanged. resync() copies the state into
 * the field, and showMode() sets the read-only flag and the icons to match. In formula mode the
 * field only displays, and a tap or press key on it reopens the page.
 */
#include "ui/editor/text_with_formula_input.h"

#include "ui/editor/formula_input.h"
#include "ui/kit/icons.h"
#include "ui/kit/navigator_page_context.h"
#include "ui/kit/outlined_text_field.h"
#include "ui/kit/pressable_tile.h"
#include "ui/kit/push_widget.h"
#include "ui/kit/theme.h"

#include <QAction>
#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <utility>

using namespace Qt::StringLiterals;

namespace plenwick {

TextWithFormulaInput::TextWithFormulaInput(
    TextWithFormulaOptions options, TextOrFormulaChanged onChanged, QWidget *parent) :
    QWidget(parent),
    m_columns(std::move(options.columns)), m_variables(std::move(options.variables)),
    m_wide(options.wide), m_state(options.value, options.isFormula),
    m_onChanged(std::move(onChanged)), m_testData(std::move(options.testData))
{
    setObjectName(u"text_with_formula_input"_s);
    TextFieldOptions fieldOptions;
    fieldOptions.label = options.label;
    m_field = new OutlinedTextField(fieldOptions);
    m_field->setObjectName(u"text_with_formula_field"_s);
    m_field->lineEdit()->setAccessibleName(options.label);
    m_field->lineEdit()->setPlaceholderText(u"To use formula, start with an equal(=)"_s);
    const ColorScheme &scheme = currentColorScheme();
    m_functions
        = new QAction(kitIcon(u"functions"_s, QColor(scheme.onSurfaceVariant)), u"Formula"_s, this);
    m_functions->setObjectName(u"formula_icon"_s);
    m_clear = new QAction(
        kitIcon(u"close"_s, QColor(scheme.onSurfaceVariant)), u"Clear formula"_s, this);
    m_clear->setObjectName(u"formula_clear"_s);
    m_clear->setToolTip(u"Clear formula"_s);
    connect(m_clear, &QAction::triggered, this, &TextWithFormulaInput::clear);
    connect(m_functions, &QAction::triggered, this, [this] { openEditor(m_state.formulaText()); });
    // Any change but the field's own re-sync: typed, pasted, or put in by assistive tools.
    connect(m_field->lineEdit(), &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_resyncing)
            typed(text);
    });
    m_field->lineEdit()->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);
    resync();
}

// setText() emits textChanged, which would feed the shown text back into typed() as if the user
// had entered it. The old flag value is put back rather than false, so a nested call leaves the
// outer guard in place.
void TextWithFormulaInput::resync()
{
    const bool before = std::exchange(m_resyncing, true);
    m_field->setText(m_state.shownText());
    m_resyncing = before;
    showMode();
}

void TextWithFormulaInput::showMode()
{
    QLineEdit *edit = m_field->lineEdit();
    const bool formula = m_state.isFormula();
    edit->setReadOnly(formula);
    // Both actions are taken off first, so repeated calls neither duplicate them nor leave them on
    // a plain text field.
    edit->removeAction(m_functions);
    edit->removeAction(m_clear);
    if (formula) {
        edit->addAction(m_functions, QLineEdit::LeadingPosition);
        edit->addAction(m_clear, QLineEdit::TrailingPosition);
    }
}

// The change is reported even when the editor is about to open. The editor gets the text without
// its first character, so "=A+B" opens as "A+B".
void TextWithFormulaInput::typed(const QString &text)
{
    const bool opens = m_state.setTyped(text);
    if (m_onChanged)
        m_onChanged(m_state.value(), m_state.isFormula());
    if (!opens)
        return;
    showMode();
    openEditor(text.mid(1));
}

void TextWithFormulaInput::openEditor(const QString &formula)
{
    // One page at a time: the flag is set before the page is pushed and cleared once it has
    // closed.
    if (m_showing)
        return;
    m_showing = true;
    // The save callback and the coroutine can outlast this field, so both test the weak pointer
    // first.
    QPointer self(this);
    auto onSave = [self](const QString &saved) {
        if (!self)
            return;
        self->m_state.setSaved(saved);
        self->resync();
        if (self->m_onChanged)
            self->m_onChanged(saved, true);
    };
    auto *page = new FormulaInput({ .columns = m_columns,
                                      .variables = m_variables,
                                      .wide = m_wide,
                                      .formula = formula,
                                      .testData = m_testData },
        onSave);
    // Everything is passed as a parameter because parameters are kept in the coroutine's frame.
    // Captures would live in the lambda object, which is gone once openEditor() returns.
    const auto open = [](QPointer<TextWithFormulaInput> self, QWidget *context, bool wide,
                          QWidget *page) -> QCoro::Task<void> {
        co_await pushWidget(context, wide, page);
        if (self)
            self->m_showing = false;
    };
    startDetached(open(self, this, m_wide, page), showFailureOn(this));
}

void TextWithFormulaInput::clear()
{
    m_state.clear();
    resync();
    // resync() keeps typed() silent, so the change has to be reported here.
    if (m_onChanged)
        m_onChanged(QString(), false);
    m_field->lineEdit()->setFocus(Qt::OtherFocusReason);
}

bool TextWithFormulaInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field->lineEdit() && m_state.isFormula()) {
        const bool tapped = event->type() == QEvent::MouseButtonRelease;
        const bool keyed = event->type() == QEvent::KeyPress
            && isPressKey(static_cast<QKeyEvent *>(event)->key());
        if (tapped || keyed) {
            openEditor(m_state.formulaText());
            // A key press is consumed, while a mouse release still reaches the line edit.
            return keyed;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace plenwick
