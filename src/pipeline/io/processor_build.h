#pragma once

#include "core/value.h"
#include "pipeline/model/pipeline_detail.h"
#include "pipeline/model/raw_cell.h"
#include "pipeline/model/runtime_config.h"
#include "pipeline/model/table_row.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace plenwick {

// One file cell converted for one input column: the value, or the "#ERROR: ..." text that
// the column's InvalidOp then handles.
struct ConvertedCell {
    Value value;
    QString error; // null when the cell converted

    bool ok() const { return error.isNull(); }
    static ConvertedCell failed(QString text) { return ConvertedCell { Value(), std::move(text) }; }
};

// What the shared build loop asks of a loader's data rows. The loop reads the rows in
// ranges on several threads: each range reads through its own source (forRange), which
// keeps its own caches and changes nothing that the others read.
class BuildSource {
public:
    virtual ~BuildSource() = default;

    // A source over the same rows for one range, used on one thread at a time.
    virtual std::unique_ptr<BuildSource> forRange() const = 0;
    // Called on the source the build was given, once per range source in file order, for
    // every range up to the one that stopped the build (all of them when none did): what a
    // range did that a build done in one pass leaves behind (a date template found for a
    // column) is done here.
    virtual void adopt(BuildSource &) {}

    virtual qsizetype rowCount() const = 0;
    // The positions of a row that unmapped cells are taken from, 0 to this count - 1.
    virtual qsizetype positionCount(qsizetype row) const = 0;
    // Converts the cell at fileIndex (which may lie outside the row) for column, which it
    // only reads: the rows of other ranges read it at the same time.
    virtual ConvertedCell cellData(qsizetype row, qsizetype fileIndex, const TableColumn &column)
        = 0;
    // The cell at a position below positionCount(row), carried unmapped.
    virtual RawCell rawCell(qsizetype row, qsizetype position) const = 0;
    // The build reads rows begin to end - 1 no more (it calls this for disjoint spans of
    // rows, from the thread of their range): a source may give back what holds them.
    virtual void rowsBuilt(qsizetype begin, qsizetype end) {}
};

// The build every file loader shares. For each data row, until config.limit rows were taken
// (dropped rows count): each input column takes "" when it has no enabled mapping, else its
// converted cell; a cell that does not convert is handled by the mapping's InvalidOp (none,
// stop, stopD: the build fails with the cell's text; skip, skipD: the row is dropped;
// setEmpty, setEmptyD: ""; setZero: 0.0). With detail.input.keepUnmapped, every kept row
// carries the cells at unused positions as raw cells, and the first kept row names them in
// config.extraHeaders, which the build empties first (so a build after a failed one does
// not repeat the names). A position without a header name is named "unknown".
//
// The rows are converted in ranges on workerThreads() threads and joined in file order;
// the result, and the failure (the first in file order), are those of one pass.
std::vector<TableRow> buildMappedRows(const PipelineDetail &detail, RuntimeConfig &config,
    const QStringList &headerNames, BuildSource &source);

// The text of a cell that does not convert: the prefix ("#ERROR: Invalid date "), the value's
// default text and its kind's name in parentheses: "(String)", "(int)", "(double)", "(bool)"
// or "(DateTime)".
QString cellErrorText(QStringView prefix, const Value &value);

// "#ERROR: Missing cell ..." for a mapped position that a row lacks (1-based in the text).
QString missingCellError(qsizetype row, qsizetype fileIndex);

} // namespace plenwick
