#pragma once

#include "pipeline/model/enums.h"
#include "pipeline/model/json_read.h"

namespace plenwick {

// The share-link settings of a pipeline.
struct Share {
    bool enable = false;
    ShareInputType inputType = ShareInputType::file;
    int64_t rowCount = 0; // rows of a shared empty-table run (fixed, or the starting value)
    Json variables = Json::object(); // preset variable values, by variable id, as stored
    bool canClone = true; // visitors may copy the pipeline

    static Share fromJson(const JsonReader &json);
    Json toJson() const;

    bool operator==(const Share &) const = default;
};

} // namespace plenwick
