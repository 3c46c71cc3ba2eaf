#pragma once

#include "pipeline/model/enums.h"
#include "pipeline/model/ordered_map.h"
#include "pipeline/model/share.h"
#include "platform/json_writer.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace plenwick {

class JsonReader;

// How a file is loaded.
struct LoadTableConfig {
    int64_t skipRows = 0; // rows dropped above the header or the data
    int64_t skipColumns = 0; // columns dropped at the left of every row
    bool includeHeader = true;
    std::optional<QString> sheetName; // the XLSX sheet to load
    int64_t rowCount = 100; // rows of an empty-table run

    static LoadTableConfig fromJson(const JsonReader &json);
    Json toJson() const;

    bool operator==(const LoadTableConfig &) const = default;
};

// Which file column feeds one input column.
struct MapColumnConfig {
    bool enable = false;
    int64_t fileIndex = -1; // counted after the skipped columns; -1: none
    std::optional<InvalidOp> invalidOp; // none acts as stop

    static MapColumnConfig fromJson(const JsonReader &json);
    Json toJson() const;

    bool operator==(const MapColumnConfig &) const = default;
};

// The run settings the store keeps per pipeline, plus run-only state that is never stored.
struct RuntimeConfig {
    LoadTableConfig loadConfig;
    OrderedMap<MapColumnConfig> mapColumnConfig; // input column id to its mapping
    OrderedMap<QString> variables; // variable id to the text the user entered
    std::optional<int64_t> limit; // file rows taken at most, dropped ones included

    // Not stored.
    QStringList extraHeaders; // names of unmapped file columns, filled by the loaders
    bool isTest = false;
    bool testReady = false;
    std::optional<Share> share; // a shared run: its variables replace the run's
    std::function<void()> callback; // after "Done" has closed the run dialog
    std::optional<QString> returnTo; // route "Done" returns to; none: the first route

    // The settings of a pipeline that has none stored yet.
    static RuntimeConfig defaults() { return {}; }

    static RuntimeConfig fromJson(const JsonReader &json);
    static RuntimeConfig fromJsonText(std::string_view utf8);
    // Only the four stored keys.
    Json toJson() const;
};

} // namespace plenwick
