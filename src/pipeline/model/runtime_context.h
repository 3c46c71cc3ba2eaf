#pragma once

#include "core/value.h"
#include "pipeline/model/ordered_map.h"
#include "pipeline/model/table_column.h"
#include "pipeline/model/table_row.h"

#include <QString>
#include <QStringList>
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

// The table of one run that the stages work on. Stages keep the cell indexes 0 to n-1
// without gaps, with a value at each of them in every row; a new column takes index n.
class RuntimeContext {
public:
    ColumnMap columnMap;
    OrderedMap<Value> variables; // variable id to value
    std::vector<TableRow> rows;
    ServicePack *servicePack = nullptr; // the program's bundle; outlives every run
    QStringList extraHeaders; // names of the carried unmapped file columns
    // Set when the user cancels a running run: the run ends quietly before its next stage
    // and writes nothing more. Read on the UI thread only.
    bool stopRequested = false;

    RuntimeContext() = default;
    RuntimeContext(ColumnMap columnMap, ServicePack *servicePack, QStringList extraHeaders,
        OrderedMap<Value> variables);

    // Derived once per stage execution, before its row loop.
    QStringList columnIds() const { return plenwick::columnIds(columnMap); }
};

} // namespace plenwick
