#pragma once

#include "pipeline/model/enums.h"

#include <QString>

namespace plenwick {

// What the screens show for the choices they offer among the engine's values; the engine
// reads none of these texts (choice_labels.cpp holds the tables, in declaration order).

// One way of handling a file cell that does not convert: its label in the column matcher and
// the column type it is offered for.
struct InvalidOpInfo {
    const char16_t *label;
    ColumnType columnType; // the column type the value is offered for
};
const InvalidOpInfo &invalidOpInfo(InvalidOp op);

// The value kind's name on the editor's value-type buttons.
QString inputTypeLabel(InputType type);
// What a shared pipeline starts from, as the share settings list it.
QString shareInputTypeLabel(ShareInputType type);

} // namespace plenwick
