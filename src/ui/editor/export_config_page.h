#pragma once

#include "pipeline/model/export_config.h"
#include "pipeline/model/stage_context.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace plenwick {

class AdaptiveScaffold;
class ExportColumn;
class ExportColumnList;
class OutlinedDropdown;
class TextWithFormulaInput;

// An export page's save: the page's context (for the loader) and the working copy.
using ExportSave = std::function<QCoro::Task<void>(QWidget *context, ExportConfig output)>;

namespace pages {

// The export settings page of one output (key "export_config"), on its own working copy:
// file name, format, sheet name (xlsx), source table and the column cards. Every change
// re-syncs the page's widgets in place; "Save" hands the copy to onSave and closes.
class ExportConfig : public QWidget {
    Q_OBJECT
public:
    // `edited` is none for a new output; `ctx` is the editor's main context.
    ExportConfig(std::optional<plenwick::ExportConfig> edited, StageContext ctx, ExportSave onSave,
        QWidget *parent = nullptr);

    const plenwick::ExportConfig &config() const { return m_config; }
    AdaptiveScaffold *scaffold() const { return m_scaffold; }
    // How many cards were made since the page opened (a re-sync makes none for known ids).
    int cardsMade() const { return m_cardsMade; }

    // Re-reads the working copy into the widgets.
    void refresh();

private:
    void chooseTable(const QString &table);
    void openOutputFormat(const QString &columnId);
    void syncCards();
    ExportColumnConfig *settingOf(const QString &columnId);

    StageContext m_ctx;
    ExportSave m_onSave;
    plenwick::ExportConfig m_config;
    int m_cardsMade = 0;

    AdaptiveScaffold *m_scaffold = nullptr;
    TextWithFormulaInput *m_fileName = nullptr;
    OutlinedDropdown *m_format = nullptr;
    TextWithFormulaInput *m_sheetName = nullptr;
    OutlinedDropdown *m_table = nullptr;
    ExportColumnList *m_columns = nullptr;
};

} // namespace pages

// Opens the export settings page (a 600 by 800 dialog when wide, else a page); completes
// when it closes.
QCoro::Task<void> openExportSettings(QWidget *context, bool wide, const StageContext &ctx,
    std::optional<ExportConfig> edited, ExportSave onSave);

} // namespace plenwick
