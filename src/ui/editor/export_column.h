#pragma once

#include "pipeline/model/export_column_config.h"
#include "pipeline/model/table_column.h"

#include <QFrame>
#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace plenwick {

class SwitchButton;

struct ExportColumnActions {
    std::function<void(const QString &columnId)> onDelete; // a missing column's button
    std::function<void(const QString &columnId, bool exported)> onExportedChanged;
    std::function<void(const QString &columnId)> onOutputFormat; // the format row tapped
};

// One column card of the export settings page (key "export_column_<id>"): its name, type
// and switch, or "Unknown column" with a delete button when the source table lacks it; for
// date and number columns an "Output format:" row with the blue sample. A drag handle at
// its start moves it (the list handles the drag).
class ExportColumn : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString columnId READ columnId CONSTANT)
public:
    ExportColumn(QString columnId, ExportColumnActions actions, QWidget *parent = nullptr);

    const QString &columnId() const { return m_columnId; }
    QWidget *dragHandle() const { return m_handle; }
    // Shows the setting for `column` (none: missing); settles a date or number column's
    // format and locale into `setting` first.
    void sync(ExportColumnConfig &setting, const ColumnPtr &column);

private:
    QString m_columnId;
    ExportColumnActions m_actions;
    QWidget *m_handle = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_type = nullptr;
    SwitchButton *m_switch = nullptr;
    QToolButton *m_delete = nullptr;
    QWidget *m_formatRow = nullptr;
    QPushButton *m_sample = nullptr;
    bool m_shownMissing = false;
};

} // namespace plenwick
