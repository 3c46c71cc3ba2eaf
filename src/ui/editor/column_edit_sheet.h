#pragma once

#include "pipeline/model/enums.h"
#include "pipeline/model/stage_context.h"
#include "pipeline/model/table_column.h"
#include "ui/models/column_edit_model.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace plenwick {

class OutlinedDropdown;
class OutlinedTextField;
class SwitchButton;

// One entry of the column-type drop-downs.
struct ColumnTypeEntry {
    ColumnType value;
    QString label;
};

// text, number and date, in that order, each labelled with its name.
const std::vector<ColumnTypeEntry> &columnTypeEntries();

// Awaited by the sheet's Save with the sheet's content as build context; the sheet then
// closes.
using ColumnSave = std::function<QCoro::Task<void>(QWidget *context)>;

// The content of the column or variable sheet. It edits `column` in place and re-syncs
// its controls from it on every refresh, so the name field keeps its focus and cursor.
class ColumnEditSheet : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString error READ error)
public:
    ColumnEditSheet(std::shared_ptr<TableColumn> column, EditKind kind, StageContext ctx,
        std::function<void()> refresh, QWidget *parent = nullptr);

    QString error() const { return m_error; }
    bool savable() const { return m_error.isEmpty(); }
    // Brings every control in line with the column and the message.
    void sync();

private:
    // After a change of the column: Save's state, then the controls.
    void changed();
    void recomputeError();
    void addOption();
    void editOption(int index);
    void syncOptions();

    std::shared_ptr<TableColumn> m_column;
    EditKind m_kind;
    StageContext m_ctx;
    std::function<void()> m_refresh;
    QString m_error;

    OutlinedTextField *m_name = nullptr;
    OutlinedDropdown *m_type = nullptr;
    QWidget *m_selectRow = nullptr;
    SwitchButton *m_select = nullptr;
    QWidget *m_formatRow = nullptr;
    QPushButton *m_format = nullptr;
    QWidget *m_optionsBox = nullptr;
    QVBoxLayout *m_optionRows = nullptr;
    std::vector<QWidget *> m_options;
    QLabel *m_errorLabel = nullptr;
    QLabel *m_dateNote = nullptr;
};

// Edits `column` (the caller's new column or copy) in a sheet in ctx's layout; Save awaits
// onSave, Cancel leaves the changes in `column` for the caller to drop. Returns at once.
void showEditDialog(QWidget *context, const StageContext &ctx, std::shared_ptr<TableColumn> column,
    EditKind kind, ColumnSave onSave);

} // namespace plenwick
