/*
 * Shows one control for a leaf's value, chosen by the model's valueForm(), and passes the user's
 * changes to a callback. build() replaces the control and ends in sync(), which fills in text,
 * error and variables; sync() goes back to build() only when the form differs. As build() stores
 * the new form first, the two cannot loop. The field keeps no copy of the value: the owner is
 * expected to call sync() with the new state after a change.
 */
#include "ui/editor/value_field.h"

#include "ui/kit/date_filter.h"
#include "ui/kit/dropdown_field.h"
#include "ui/kit/outlined_text_field.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// Packs the separate arguments into a leaf model so that both constructors share one path. A null
// column leaves the leaf's column id unset.
FilterLeafModel stateOf(
    ColumnPtr column, Operator op, bool useVar, const StageContext &ctx, const QString &value)
{
    StageContext withColumn = ctx;
    FilterCondition leaf(false);
    if (column) {
        leaf.columnId = column->id;
        // The field's column counts even when the context has lost it.
        if (std::none_of(ctx.columns.begin(), ctx.columns.end(),
                [&column](const ColumnPtr &c) { return c->id == column->id; }))
            withColumn.columns.push_back(column);
    }
    leaf.operator_ = op;
    leaf.useVar = useVar;
    leaf.value = value;
    return FilterLeafModel(std::move(leaf), std::move(withColumn));
}

} // namespace

ValueField::ValueField(ColumnPtr column, Operator op, bool useVar, const StageContext &ctx,
    const QString &value, OnValueChanged onChanged, QWidget *parent) :
    ValueField(stateOf(std::move(column), op, useVar, ctx, value), std::move(onChanged), parent)
{
}

ValueField::ValueField(const FilterLeafModel &state, OnValueChanged onChanged, QWidget *parent) :
    QWidget(parent), m_onChanged(std::move(onChanged))
{
    setObjectName(u"value_field"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build(state);
}

// The second range runs by character code from "," to "=", so it also lets "-", ".", "/", ":", ";"
// and "<" through: "1,5 kg" becomes "1,5". Digits of other scripts are dropped.
QString ValueField::numberCharacters(const QString &text)
{
    QString kept;
    for (const QChar c : text) {
        if (c.isDigit() && c.unicode() < 0x80)
            kept += c;
        else if (c >= u',' && c <= u'=')
            kept += c;
    }
    return kept;
}

void ValueField::build(const FilterLeafModel &state)
{
    // The old control may be the sender of the signal that led here, so it is deleted later rather
    // than at once.
    if (m_control) {
        layout()->removeWidget(m_control);
        m_control->deleteLater();
    }
    m_control = nullptr;
    m_text = nullptr;
    m_variable = nullptr;
    m_form = state.valueForm();
    switch (m_form) {
    case Form::none:
        break;
    case Form::variable: {
        m_variable = new DropdownField(u"Variable"_s, this);
        m_variable->setObjectName(u"condition_variable"_s);
        connect(m_variable, &DropdownField::chosen, this, [this](int index) {
            // The index refers to the list last stored by sync(), which also supplied the names;
            // -1 or an index past its end is ignored.
            if (index >= 0 && index < int(m_variables.size()))
                m_onChanged(m_variables[size_t(index)]->id);
        });
        m_control = m_variable;
        break;
    }
    case Form::date:
        m_control = new DateFilter(state.leaf().value, m_onChanged, u"Date value"_s, this);
        break;
    case Form::text:
    case Form::number: {
        m_text = new OutlinedTextField({ .label = u"Value"_s }, this);
        m_text->setObjectName(u"condition_value"_s);
        m_text->setAccessibleName(u"Value"_s);
        m_text->setText(state.leaf().value);
        if (m_form == Form::number)
            m_text->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        const bool number = m_form == Form::number;
        connect(m_text, &OutlinedTextField::textChanged, this, [this, number](const QString &text) {
            if (number) {
                // Typed and pasted text alike lose the refused characters.
                const QString kept = numberCharacters(text);
                if (kept != text) {
                    // The cursor is read before setText() can move it, then set back by the number
                    // of characters lost: "12a" with the cursor at 3 becomes "12" with it at 2.
                    const int cursor = m_text->lineEdit()->cursorPosition();
                    m_text->setText(kept);
                    m_text->lineEdit()->setCursorPosition(
                        std::max(0, cursor - int(text.size() - kept.size())));
                    // Setting the kept text runs this handler again, and that run reports the
                    // value; going on here would report the refused text.
                    return;
                }
            }
            m_onChanged(text);
        });
        m_control = m_text;
        break;
    }
    }
    if (m_control)
        layout()->addWidget(m_control);
    // Variable names and the error line are filled in here, not in the cases above.
    sync(state);
}

void ValueField::sync(const FilterLeafModel &state)
{
    if (state.valueForm() != m_form) {
        build(state);
        return;
    }
    const QString &value = state.leaf().value;
    if (m_text) {
        // Equal text is left alone so that the cursor stays put while the user types; the blocker
        // keeps a value coming from the model from being reported as an edit.
        if (m_text->text() != value) {
            const QSignalBlocker block(m_text);
            m_text->setText(value);
        }
        m_text->setErrorText(state.valueError());
    }
    if (m_variable) {
        m_variables = state.variables();
        QStringList names;
        // Stays -1 when the value is not the id of an offered variable.
        int current = -1;
        for (size_t i = 0; i < m_variables.size(); ++i) {
            names.append(m_variables[i]->name);
            if (m_variables[i]->id == value)
                current = int(i);
        }
        m_variable->sync(names, current);
    }
}

} // namespace plenwick
