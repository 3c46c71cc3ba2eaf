#pragma once

#include "ui/models/filter_leaf_model.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace plenwick {

class DateFilter;
class DropdownField;
class OutlinedTextField;

using OnValueChanged = std::function<void(const QString &value)>;

// The value editor of a filter leaf (objectName "value_field"), by the first rule that
// applies: nothing without a column or for a blank test; with "Use variable" the drop-down
// "condition_variable" over the variables of the column's type; for a date column the
// date value editor; otherwise the text field "condition_value", whose error line is always
// up to date. It reports every change of the value through onChanged.
class ValueField : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int form READ formIndex)
public:
    using Form = FilterLeafModel::ValueForm;

    ValueField(ColumnPtr column, Operator op, bool useVar, const StageContext &ctx,
        const QString &value, OnValueChanged onChanged, QWidget *parent = nullptr);
    ValueField(const FilterLeafModel &state, OnValueChanged onChanged, QWidget *parent = nullptr);

    // Re-syncs in place: the same form keeps its control (a focused field, a shown date
    // editor); another form builds its own.
    void sync(const FilterLeafModel &state);
    Form form() const { return m_form; }
    int formIndex() const { return int(m_form); }

    // Only the characters of "[0-9.,-=]" may be typed into a number value.
    static QString numberCharacters(const QString &text);

private:
    void build(const FilterLeafModel &state);

    OnValueChanged m_onChanged;
    Form m_form = Form::none;
    QPointer<QWidget> m_control;
    OutlinedTextField *m_text = nullptr;
    DropdownField *m_variable = nullptr;
    ColumnList m_variables;
};

} // namespace plenwick
