#pragma once

#include "ui/kit/adaptive_scaffold.h"
#include "ui/run/run_wizard.h"

#include <QCoro/QCoroTask>

namespace plenwick {

// The first run page for a loaded file (objectName "file_loader"): the sheet of a workbook,
// the rows and columns to skip, the header row and the row limit, edited in the run settings
// at once. "Next" applies them to the table, stores the settings (not in stage tests or
// shared runs) and opens the column matcher. A table the settings leave unusable ("too many
// columns", no row left) is shown as an error and the page stays open.
class FileLoader : public AdaptiveScaffold {
    Q_OBJECT
public:
    static constexpr int dialogWidth = 450;
    static constexpr int dialogMaxHeight = 720;

    explicit FileLoader(RunWizard wizard, QWidget *parent = nullptr);

    const RunWizard &wizard() const { return m_wizard; }
    QCoro::Task<SaveResult> next();

private:
    RunWizard m_wizard;
};

} // namespace plenwick
