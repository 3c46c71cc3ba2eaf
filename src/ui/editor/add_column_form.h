#pragma once

#include "pipeline/model/stage_context.h"
#include "pipeline/model/table_column.h"

#include <QWidget>
#include <functional>

namespace plenwick {

class InputConfig;
class OutlinedDropdown;
class OutlinedTextField;

// The add-column stage's form (objectName "add_column_form"): "Column name"
// ("column_name_input"), "Column type" ("column_type_input") and the value type with its
// editor. It changes the column in place; onChanged follows every change of the name.
class AddColumnForm : public QWidget {
    Q_OBJECT
public:
    AddColumnForm(StageContext ctx, ColumnPtr column, std::function<void()> onChanged,
        QWidget *parent = nullptr);

    // Re-reads the column into the same controls (the focused one stays).
    void sync();
    OutlinedTextField *nameField() const { return m_name; }

private:
    void update(const std::function<void()> &change);

    StageContext m_ctx;
    ColumnPtr m_column;
    std::function<void()> m_onChanged;
    OutlinedTextField *m_name = nullptr;
    OutlinedDropdown *m_type = nullptr;
    InputConfig *m_input = nullptr;
};

// The add-column config's edit sheet; context is unused by the form and kept for nested
// pages of the caller.
AddColumnForm *addColumnEditSheet(
    QWidget *context, const StageContext &ctx, ColumnPtr column, std::function<void()> onChanged);

} // namespace plenwick
