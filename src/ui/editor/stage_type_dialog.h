#pragma once

#include "pipeline/model/enums.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

class QWidget;

namespace plenwick {

using OnStageType = std::function<void(std::optional<StageType>)>;

// The type sheet (content "stage_type_selector"): one card per stage kind in StageType
// order, keyed "stage_type_<value name>", with the kind's label and pictures. A tapped card
// closes the sheet; once it has closed, onChosen receives that kind, or none when the sheet
// was dismissed.
QCoro::Task<void> selectStageTypeDialog(QWidget *context, bool wide, OnStageType onChosen);

// The sheet's content alone; onTap receives the tapped card's kind and the card.
QWidget *makeStageTypeSelector(std::function<void(StageType, QWidget *card)> onTap);

} // namespace plenwick
