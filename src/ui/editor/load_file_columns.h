#pragma once

#include "pipeline/io/processor_service.h"
#include "pipeline/model/table_column.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

class QWidget;

namespace plenwick {

using OnFileColumns = std::function<void(ColumnList columns)>;

// Asks how to read the header of a file already loaded into `processor` (the sheet of a
// workbook, rows and columns to skip) and, on "Done" only, hands the file's columns to
// onColumns: new columns named by the header, typed as detected. A workbook without sheets,
// a file of too many columns or no row left after the skipped ones shows the failure's text
// and hands nothing on. Completes when the sheet has closed.
QCoro::Task<void> loadFileColumns(QWidget *context, bool wide,
    std::shared_ptr<ProcessorService> processor, OnFileColumns onColumns);

} // namespace plenwick
