#pragma once

#include "pipeline/model/export_column_config.h"
#include "pipeline/model/export_table.h"

#include <QString>
#include <optional>
#include <vector>

namespace plenwick {

class StageContext;

// "csv", "xlsx" or "json": the formats an export can be written in.
bool isOutputFormat(const QString &format);

// One output file.
struct ExportConfig {
    QString table; // "__MAIN_TABLE__" or a stage's saveAs
    QString format; // "csv", "xlsx" or "json"
    QString fileName; // without extension; a formula when fileNameFormula is true
    std::optional<bool> fileNameFormula; // none counts as false
    QString sheetName;
    std::optional<bool> sheetNameFormula;
    std::vector<ExportColumnConfig> configs; // one per column of the table, in output order

    ExportConfig(QString table, QString format);

    // Fails like an unknown enumeration value for a format that isOutputFormat refuses.
    static ExportConfig fromJson(const JsonReader &json);
    Json toJson() const;

    // Its table is among `ctx.tables` and every column setting names a column of it. An
    // empty `table` becomes "__MAIN_TABLE__" here, so the next save stores that.
    bool valid(const StageContext &ctx);

    bool operator==(const ExportConfig &) const = default;
};

} // namespace plenwick
