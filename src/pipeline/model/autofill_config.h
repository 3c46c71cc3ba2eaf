#pragma once

#include "platform/json_writer.h"

#include <QString>

namespace plenwick {

class JsonReader;

// AI text filling of a column.
struct AutofillConfig {
    double temperature = 0.7;
    int64_t maxOutputTokens = 1000;
    QString prompt; // stored form of a context prompt: "[FIRST][KEY::id]...[END]..."
    bool saveContext = false; // keep each prompt and answer in the row's AI context

    AutofillConfig clone() const { return *this; }

    static AutofillConfig fromJson(const JsonReader &json);
    Json toJson() const;

    bool operator==(const AutofillConfig &) const = default;
};

} // namespace plenwick
