#pragma once

#include "core/value.h"
#include "pipeline/contracts/load_progress.h"
#include "pipeline/model/pipeline_detail.h"
#include "pipeline/model/runtime_config.h"
#include "pipeline/model/table_row.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <memory>
#include <vector>

namespace plenwick {

// A table loader: turns one input file into the rows of a run. Calling order: construct with
// the input, `load`, then `preprocess` (again whenever the settings change; each call starts
// from what `load` read), then any of `tableColumns`, `columnData`, `build`. To view a file:
// `load`, `preprocess` with nothing skipped and the header on, then `simpleBuild`, or
// `checkShowable` and `shownText` for a cell at a time (a JSON file: no `preprocess`). Every
// failing operation throws ProcessorError and leaves the loader usable. A loader serves one
// file and is then dropped.
class ProcessorService {
public:
    virtual ~ProcessorService() = default;

    // Reads the whole input.
    virtual QCoro::Task<void> load() = 0;
    // Applies the skipped rows and columns and the header choice.
    virtual void preprocess(const LoadTableConfig &config) = 0;
    // One new column spec per header name, with a guessed type.
    virtual ColumnList tableColumns() = 0;
    // The cells of one file column in the first previewRowCount data rows, as texts.
    virtual QStringList columnData(qsizetype index) = 0;
    // The run's rows: one value per input column of the pipeline, through the mapping of
    // `config` (which also receives the names of carried unmapped columns). A date column
    // may have its format filled in from the file.
    virtual std::vector<TableRow> build(const PipelineDetail &detail, RuntimeConfig &config) = 0;
    // The data rows as plain texts, for showing a file unchanged.
    virtual std::vector<TableRow> simpleBuild() = 0;
    // Fails as `simpleBuild` does before it makes a row (a sheet too large to show).
    virtual void checkShowable() const {}
    // The text `simpleBuild` gives the cell of a data row, made only when asked, so that a
    // table shown a page at a time holds the rows in the loader's own form; "" past the
    // row's cells or the header names. Reads nothing the loader changes, so any one thread
    // may ask while no other operation runs.
    virtual QString shownText(qsizetype row, qsizetype column) const = 0;

    // Lets the next `build` give back the memory that holds the file while it converts the
    // rows, for a caller that builds once and then drops the loader (a run from the command
    // line) or reads the file again where it needs it (reloadAfterRelease, the run wizard):
    // after that build the loader serves its header names only, and every other call fails.
    // A loader holding nothing worth giving back ignores it.
    void releaseFileOnBuild() { m_releaseOnBuild = true; }
    // Whether a loader that gave its file back in a build can read it again
    // (reloadAfterRelease): a loader that gives anything back, reading a file. A caller that
    // may need the file after the build lets it go only then.
    virtual bool canReloadAfterRelease() const { return false; }
    // After a build that gave the file back: reads the file again as `load` did, for the
    // caller to preprocess it again. Nothing when no build gave it back.
    virtual QCoro::Task<void> reloadAfterRelease() { co_return; }

    // One name per file column.
    const QStringList &headerNames() const { return m_headerNames; }
    // How far `load` has come, for a loader on screen; it may be written on a worker that
    // outlives the loader, hence shared.
    std::shared_ptr<const LoadProgress> progress() const { return m_progress; }
    // The data rows after `preprocess` as plain values (texts, numbers, booleans, dates,
    // none), for tools and previews.
    virtual qsizetype dataRowCount() const = 0;
    virtual ValueList dataRow(qsizetype index) const = 0;

    // Column typing and previews look at this many data rows only.
    static constexpr qsizetype previewRowCount = 50;

protected:
    QStringList m_headerNames;
    bool m_releaseOnBuild = false;
    std::shared_ptr<LoadProgress> m_progress = std::make_shared<LoadProgress>();
};

} // namespace plenwick
