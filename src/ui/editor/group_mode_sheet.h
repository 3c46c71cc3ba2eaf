#pragma once

#include "pipeline/stages/group_config.h"

#include <QCoro/QCoroTask>
#include <memory>

class QWidget;

namespace plenwick {

// The mode sheet (objectName "group_mode_sheet"): one card per mode, its tile keyed by the
// mode's value name ("aggregation", "topn", "expand"), the current one outlined in light
// blue. A tap sets the config's mode and closes the sheet. Completes once it has closed.
QCoro::Task<void> showGroupModeSheet(
    QWidget *context, bool wide, std::shared_ptr<GroupConfig> config);

} // namespace plenwick
