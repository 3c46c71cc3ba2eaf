#pragma once

#include "core/value.h"
#include "formula/column_index.h"
#include "formula/eval_context.h"
#include "pipeline/model/ordered_map.h"
#include "pipeline/model/table_column.h"
#include "pipeline/model/table_row.h"

#include <QString>
#include <QStringList>
#include <stop_token>
#include <vector>

namespace plenwick {

class ServicePack;

// A column of the run's table: its cell index in every row and its spec.
struct ColumnEntry {
    int64_t index = 0;
    ColumnPtr column;
    bool operator==(const ColumnEntry &) const = default;
};

// Column id to entry, in the order the columns were added.
using ColumnMap = OrderedMap<ColumnEntry>;

// The ids of a column map sorted by cell index: what COLUMN(id) resolves against.
QStringList columnIds(const ColumnMap &columnMap);

// Thrown by a stage's loop that finds the run asked to stop; runPipeline ends the run
// quietly when it arrives. Not a std::exception, so no handler of failures shows it as one.
struct RunStopped {};

// The table of one run that the stages work on. Stages keep the cell indexes 0 to n-1
// without gaps, with a value at each of them in every row; a new column takes index n.
class RuntimeContext {
public:
    ColumnMap columnMap;
    OrderedMap<Value> variables; // variable id to value
    std::vector<TableRow> rows;
    ServicePack *servicePack = nullptr; // the program's bundle; outlives every run
    QStringList extraHeaders; // names of the carried unmapped file columns

    RuntimeContext() = default;
    RuntimeContext(ColumnMap columnMap, ServicePack *servicePack, QStringList extraHeaders,
        OrderedMap<Value> variables);

    // Cancel: the stage's loops stop where they report or yield, a request in flight that
    // listens on stopToken() is aborted, and the run ends quietly and writes nothing more.
    // Asked and read on the UI thread, so the flag changes only while the run waits.
    void requestStop() { m_stop.request_stop(); }
    bool stopRequested() const { return m_stop.stop_requested(); }
    // For what the run waits on (a request, a pause): a std::stop_callback on it runs when
    // Cancel comes, on the thread that asked.
    std::stop_token stopToken() const { return m_stop.get_token(); }

    // For stage loops, after a wait (a yield, a batch, a request): throws RunStopped once
    // the run is asked to stop.
    void throwIfStopped() const
    {
        if (stopRequested())
            throw RunStopped {};
    }

    // Derived once per stage execution, before its row loop.
    QStringList columnIds() const { return plenwick::columnIds(columnMap); }
    // The column ids in cell order as a formula finds them, and the variables as it reads
    // them: built once per stage execution too.
    ColumnIndex columnIndex() const;
    Variables formulaVariables() const;

private:
    std::stop_source m_stop;
};

} // namespace plenwick
