#pragma once

#include "ui/kit/adaptive_bottom_sheet.h"
#include "ui/models/filter_leaf_model.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;

namespace plenwick {

class ColumnSelector;
class DropdownField;
class SwitchButton;
class ValueField;

// The content of the leaf sheet (objectName "condition_sheet"): the column selector
// "condition_column", the drop-down "condition_operator", the pattern note
// "condition_pattern_note", the switches "condition_use_var" and "condition_case_sensitive"
// and the value field. Every control re-syncs the others in place.
class FilterLeafSheet : public QWidget {
    Q_OBJECT
public:
    FilterLeafSheet(
        FilterCondition leaf, StageContext ctx, Refresh refresh, QWidget *parent = nullptr);

    const FilterLeafModel &model() const { return m_model; }
    ValueField *valueField() const { return m_value; }

private:
    void resync();
    // The value was cleared by the sheet: the value field starts over with it.
    void renewValueField();

    FilterLeafModel m_model;
    Refresh m_refresh;
    ColumnSelector *m_column = nullptr;
    DropdownField *m_operator = nullptr;
    QLabel *m_patternNote = nullptr;
    QWidget *m_useVarRow = nullptr;
    SwitchButton *m_useVar = nullptr;
    QWidget *m_caseRow = nullptr;
    SwitchButton *m_case = nullptr;
    ValueField *m_value = nullptr;
};

// Edits `leaf` in a sheet 450 wide; Save stores the sheet's leaf into it, then calls onSave.
// Callers pass a copy when the user may cancel. Completes when the sheet has closed.
QCoro::Task<void> editCondition(QWidget *context, StageContext ctx,
    std::shared_ptr<FilterCondition> leaf, std::function<void()> onSave);

} // namespace plenwick
