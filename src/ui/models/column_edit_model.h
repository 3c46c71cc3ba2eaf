#pragma once

#include "pipeline/model/stage_context.h"
#include "pipeline/model/table_column.h"

#include <QString>

namespace plenwick {

// What the edit sheet edits: an input column or a variable. The kind's text shows in
// labels and messages, in lower case inside the duplicate-name message.
enum class EditKind { column, variable };

QString editKindText(EditKind kind);

// The sheet's message for `name`: "" when it may be saved; "<Kind> name is empty."; or,
// winning over that, "A <kind> named <name> already exists." when another entry of the
// context's columns (or variables) has exactly this name. The entry with the edited
// column's own id is skipped, so saving a column under its own name is no clash, while a
// name that a stage adds to the main table still is.
QString editNameError(
    EditKind kind, const QString &name, const QString &editedId, const StageContext &ctx);

// The "Input format:" text of a date column: "Unknown" while it has no format, else the
// preview date in its format and locale (an empty locale is "en-US").
QString inputFormatSample(const TableColumn &column);

// A format or locale chosen in the picker, as stored: the defaults are stored empty.
QString storedDateFormat(const QString &chosen);
QString storedLocale(const QString &chosen);

// The columns read from a file, as the input columns they replace: one named exactly like
// an input column takes that column's id (each old id once), so stages, outputs and saved
// mappings naming it keep working; everything else is the loaded column as read.
ColumnList mergeLoadedColumns(const ColumnList &inputColumns, ColumnList loaded);

} // namespace plenwick
