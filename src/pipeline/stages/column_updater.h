#pragma once

#include "pipeline/model/json_read.h"
#include "pipeline/model/table_column.h"

namespace plenwick {

class StageContext;

// What an update-column stage writes and where: `column` carries the target column's id and
// type (its name is empty) and the value source.
struct ColumnUpdater
{
    ColumnPtr column;

    // A new text column with an empty name.
    ColumnUpdater();
    explicit ColumnUpdater(TableColumn column);

    // The context has a column with the target's id.
    bool valid(const StageContext &ctx) const;
    // A deep copy.
    ColumnUpdater clone() const;

    static ColumnUpdater fromJson(const JsonReader &json);
    Json toJson() const;
};

} // namespace plenwick
