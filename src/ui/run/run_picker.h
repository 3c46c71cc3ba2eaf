#pragma once

#include "pipeline/io/byte_stream.h"
#include "pipeline/io/processor_service.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace plenwick {

class ServicePack;

// Receives the context given to filePicked, the file's name ("Empty" for an empty table)
// and the loaded table; filePicked awaits it. The loader dialog is closed by then, so it
// may open pages and dialogs of its own.
using OnPicked = std::function<QCoro::Task<void>(
    QWidget *context, QString name, std::shared_ptr<ProcessorService> processor)>;

// How the input choice shows, and whether it offers an empty table.
struct SelectRunOptions {
    bool wide = false;
    bool allowEmpty = false; // offer "Empty Table" beside "Local File"
};

// The choice of a run's input: a sheet with "Local File" (key "run_local") and, when
// allowEmpty, "Empty Table" (key "run_empty"). Completes once the sheet has closed; the
// chosen button's work goes on after that and ends, when a table loads, in onPicked.
// "Local File" opens the file dialog (only names ending in ".csv" or ".xlsx") under a loader.
QCoro::Task<void> selectRun(
    QWidget *context, ServicePack &pack, SelectRunOptions choice, OnPicked onPicked);

// Loads the table of one file kind, compared exactly: "csv", "xlsx", "json" (each over
// stream) or "temp" (an empty table, no stream), under a loader, then awaits onPicked.
// Any other kind closes the loader and does nothing more. A load that fails shows its text
// and does not call onPicked.
QCoro::Task<void> filePicked(QWidget *context, QString name, std::unique_ptr<ByteStream> stream,
    QString kind, OnPicked onPicked);

} // namespace plenwick
