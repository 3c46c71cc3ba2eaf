#pragma once

#include "pipeline/model/export_config.h"
#include "pipeline/model/stage_context.h"

#include <QString>

namespace plenwick {

// The Output tab's name of an output: "report.xlsx: Sheet1", "report.csv", and for a
// formula name "fx(" + its display + ")". The references of a formula are looked up in
// `columns` and `variables` ("[name]", or "#ERR" when missing).
QString displayName(
    const ExportConfig &config, const ColumnList &columns, const ColumnList &variables);

// The columns an output's source table has in `ctx`: the main columns for "__MAIN_TABLE__"
// and for a table that no stage makes (any longer).
const ColumnList &exportSourceColumns(const ExportConfig &config, const StageContext &ctx);

// The columns a name formula of the output sees, as the run gives them: its exported
// source columns in output order.
ColumnList nameFormulaColumns(const ExportConfig &config, const StageContext &ctx);

// "Main" for "__MAIN_TABLE__", else the table's name.
QString sourceTableLabel(const QString &table);

} // namespace plenwick
