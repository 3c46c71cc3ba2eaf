#pragma once

#include "pipeline/model/export_config.h"
#include "pipeline/model/ordered_map.h"
#include "pipeline/model/runtime_context.h"
#include "pipeline/output/file_saver.h"
#include "pipeline/output/output_names.h"
#include "pipeline/output/output_workbook.h"

#include <QCoro/QCoroTask>

namespace plenwick {

// The output state that all exports of one run share: the XLSX workbooks by evaluated file
// name, in creation order, and the file names handed out so far.
struct Workbooks {
    struct Entry {
        QString fileName; // with ".xlsx", as handed over
        OutputWorkbookPtr workbook;
    };
    OrderedMap<Entry> byName; // by safe evaluated file name
    OutputNames fileNames;
};

// Writes one export of the run's current table. CSV and JSON files are complete in
// memory when it returns and are handed to onFile at once, one per evaluated file name in
// the order the names first occur; XLSX rows go into `workbooks`, which
// handOverWorkbooks() turns into files after the run's last export. What the savers write
// is captured here: later stages and restores of the table do not change it.
// Throws OutputError for an exported column that the table lacks, a format other than
// "csv", "json" and "xlsx", a JSON number that is not finite, or a sheet beyond the rows or
// columns a workbook can hold.
QCoro::Task<void> saveStage(const RuntimeContext &context, bool keepUnmapped,
    const ExportConfig &exportConfig, Workbooks &workbooks, OnFile onFile);

// Hands every workbook of the run to onFile as an XLSX file, in creation order. The
// workbooks are the savers' from now on; encoding happens when a saver's content or file
// is asked for.
void handOverWorkbooks(Workbooks &workbooks, const OnFile &onFile);

} // namespace plenwick
