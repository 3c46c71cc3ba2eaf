#pragma once

#include <QCoro/QCoroTask>

namespace plenwick {

class RuntimeContext;
struct ExportConfig;

// What a run needs of its output files. One object serves one run: it keeps the run's
// workbooks, shared by every XLSX export of the run, and hands every file to the caller.
class RunOutputs {
public:
    virtual ~RunOutputs();

    // Writes one export from the table as it stands now: CSV and JSON files are complete
    // and handed over at once, XLSX rows go into the run's workbooks.
    virtual QCoro::Task<void> saveStage(RuntimeContext &ctx, bool keepUnmapped,
                                        const ExportConfig &output)
        = 0;
    // Hands over the run's workbooks in creation order; called after the last main-table
    // export.
    virtual void handOverWorkbooks() = 0;
};

} // namespace plenwick
