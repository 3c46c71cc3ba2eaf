#pragma once

#include "pipeline/model/table_column.h"

#include <QString>

namespace plenwick {

// The name of the main table in outputs, side-table names and stage contexts.
inline const QString mainTableName = QStringLiteral("__MAIN_TABLE__");

// One named table of a stage context: "__MAIN_TABLE__" or a stage's saveAs.
struct ExportTable {
    QString name;
    ColumnList columns;
};

} // namespace plenwick
