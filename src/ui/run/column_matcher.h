#pragma once

#include "ui/kit/adaptive_scaffold.h"
#include "ui/models/column_matcher_model.h"
#include "ui/run/run_wizard.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <memory>

namespace plenwick {

// The page "Match columns" (objectName "column_matcher"): for every input column a card
// ("match_card_<id>") with its switch ("match_enable_<id>") and, while it is fed from the
// file, the file column ("file_column_<id>"), the preview button ("preview_<id>") and, for
// numbers and dates, the rule for invalid data ("invalid_op_<id>"). Every control edits the
// run settings at once. "Next" stores them (not in stage tests or shared runs), then asks
// for the variables the run still needs, or builds the rows and opens the run dialog.
class ColumnMatcher : public AdaptiveScaffold {
    Q_OBJECT
public:
    static constexpr int dialogWidth = 600;
    static constexpr int dialogMaxHeight = 800;

    explicit ColumnMatcher(RunWizard wizard, QWidget *parent = nullptr);

    const RunWizard &wizard() const { return m_wizard; }
    const ColumnMatcherState &state() const { return *m_state; }
    QCoro::Task<SaveResult> next();

private:
    ColumnMatcher(RunWizard wizard, std::shared_ptr<ColumnMatcherState> state, QWidget *parent);

    RunWizard m_wizard;
    std::shared_ptr<ColumnMatcherState> m_state;
};

QWidget *makeColumnMatcher(RunWizard wizard);

// The preview of a file column (objectName "preview_sheet"): "Preview data", then one row
// ("preview_row", properties "row" and "value") per value, numbered from 1.
void showPreviewSheet(QWidget *context, const QStringList &values, bool wide);

} // namespace plenwick
