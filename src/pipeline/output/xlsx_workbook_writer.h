#pragma once

#include "pipeline/output/output_workbook.h"

#include <QString>

namespace plenwick {

// Encodes an output workbook as an XLSX file at `path`, replacing what is there; the
// library's work files go into `workFolder`. Every sheet is written in its creation order
// with its column formats on every cell of the column; a workbook without sheets cannot be
// encoded. Throws OutputError with the library's reason when encoding fails, and
// WriteFailure with the system's reason when the file system fails it (a full disk).
void writeXlsxFile(const OutputWorkbook &workbook, const QString &path, const QString &workFolder);

} // namespace plenwick
