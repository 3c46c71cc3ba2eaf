#pragma once

#include "pipeline/model/table_column.h"

#include <QString>

namespace plenwick {

// One named table of a stage context: "__MAIN_TABLE__" or a stage's saveAs.
struct ExportTable {
    QString name;
    ColumnList columns;
};

} // namespace plenwick
