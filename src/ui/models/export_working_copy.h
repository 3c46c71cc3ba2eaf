#pragma once

#include "pipeline/model/export_config.h"
#include "pipeline/model/stage_context.h"

#include <QString>
#include <optional>
#include <vector>

namespace plenwick {

// The export settings page's copy of an output and what its controls do to it. The copy
// reaches the pipeline only through the page's save.

// What the source-table drop-down shows for a table that no entry carries.
inline const QString unknownTableText = QStringLiteral("Unknown table");
// The fixed samples of the format rows.
inline constexpr double numberSampleValue = 1234.567;

// A new output: "csv" on the main table, every main column exported.
ExportConfig newExportCopy(const StageContext &ctx);
// A copy of a stored output, with its source table's columns that it names nowhere
// appended unexported.
ExportConfig copyOfExport(const ExportConfig &edited, const StageContext &ctx);
// Appends a setting for every source column that no setting names, in column order.
void appendUnnamedColumns(ExportConfig &config, const ColumnList &source, bool exported);
// A new source table: settings of columns it shares stay as they are, its other columns are
// appended exported, settings of columns it lacks go.
void switchExportTable(ExportConfig &config, const QString &table, const StageContext &ctx);
// Drops the card at `from` on the drop position `to` (the gap before the card that was
// there, counted before the move): a drop below itself lands one place higher.
void moveExportColumn(std::vector<ExportColumnConfig> &configs, int from, int to);
// The selected entry of the source-table drop-down: the copy's table, "__MAIN_TABLE__" for
// an empty one, none when no table of that name exists.
std::optional<QString> selectedExportTable(const ExportConfig &config, const StageContext &ctx);
// "Save" needs a file name and a sheet name.
bool exportSavable(const ExportConfig &config);

// A date or number card settles its setting before it shows it: an unset or empty format
// or locale takes the input column's own.
void settleColumnFormat(ExportColumnConfig &setting, const TableColumn &column);
// The format a card shows and offers: the setting's, else the default ("General", or the
// template the writers use), which is not stored.
QString shownColumnFormat(const ExportColumnConfig &setting, const TableColumn &column);
// The blue sample of a date or number card: what every writer makes of the fixed sample.
QString columnFormatSample(const ExportColumnConfig &setting, const TableColumn &column);
// What a picker's choice stores. The default ("General", the default template, "en-US")
// is stored as "" only while the input column has none of its own, since settling would
// put the column's back at once.
QString storedOutputFormat(const QString &chosen, const TableColumn &column);
QString storedOutputLocale(const QString &chosen, const TableColumn &column);

} // namespace plenwick
