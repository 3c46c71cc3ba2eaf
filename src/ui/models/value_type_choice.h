#pragma once

#include "pipeline/model/enums.h"
#include "pipeline/model/table_column.h"

#include <QString>
#include <vector>

namespace plenwick {

// The value kinds an added or updated column offers, by column type, and the one it holds:
//   text    Text, Formula, API    AI (autofill or imagen) > API (webhook) > Formula > Text
//   number  Number, Formula       Formula > Number
//   date    Date, Formula         Formula > Date
// AI is never offered: a column that holds AI settings shows their editor, no choice lit.
const std::vector<InputType> &valueTypeChoices(ColumnType type);
InputType currentInputType(const TableColumn &column);

// The AI editor's mode: "Image" while the column has image settings.
bool imageMode(const TableColumn &column);
// Fresh settings of the other mode; the earlier prompt goes.
void chooseAiMode(TableColumn &column, bool image);

// An added column's new type: the value restarts ("=" for a formula column), format and
// locale go, and so do the fillers a non-text column has no editor for (it would still
// spend requests and tokens on them).
void changeAddedColumnType(TableColumn &column, ColumnType type);
// The update target's spec for a chosen column: its id and type, every value setting at
// its default.
TableColumn freshUpdateTarget(const TableColumn &chosen);

} // namespace plenwick
