#pragma once

#include "pipeline/model/table_column.h"

namespace plenwick {

// The input columns (in the order of the run's cells) and the variables a run asks for.
struct PipelineInput {
    ColumnList columns;
    ColumnList variables;
    bool keepUnmapped = false; // carry unmapped file columns into the output files

    static PipelineInput fromJson(const JsonReader &json);
    Json toJson() const;
};

// Reads a list of columns into new column objects.
ColumnList readColumnList(const JsonReader &json, std::string_view key);
Json columnListJson(const ColumnList &columns);

} // namespace plenwick
