#pragma once

#include "platform/json_writer.h"

#include <QString>
#include <optional>

namespace plenwick {

class JsonReader;

// Output settings of one column of an output file.
struct ExportColumnConfig {
    QString columnId;
    bool exported = true;
    std::optional<QString> format; // number-format code or date template for the output
    std::optional<QString> locale; // goes with a date template
    std::optional<int64_t> maxDecimalPlaces;

    static ExportColumnConfig fromJson(const JsonReader &json);
    Json toJson() const;

    bool operator==(const ExportColumnConfig &) const = default;
};

} // namespace plenwick
