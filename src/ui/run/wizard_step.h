#pragma once

#include "ui/kit/adaptive_scaffold.h"
#include "ui/run/run_wizard.h"

namespace plenwick {

// The frame of a run wizard's step `Step` around `body`: Cancel and "Next" (the step's
// next()), as a dialog of the step's size when wide. In a test run a step closes once Next
// has moved on; in a run it stays beneath the next step.
template <typename Step> ScaffoldOptions wizardStepOptions(const RunWizard &wizard, QWidget *body)
{
    ScaffoldOptions options;
    options.wide = wizard.wide;
    options.asDialog = wizard.wide;
    options.showSaveCancel = true;
    options.saveText = QStringLiteral("Next");
    options.dialogWidth = Step::dialogWidth;
    options.dialogMaxHeight = Step::dialogMaxHeight;
    options.popOnSave = wizard.config->isTest;
    options.body = body;
    options.onSave = [](QWidget *page) { return static_cast<Step *>(page)->next(); };
    return options;
}

} // namespace plenwick
