#pragma once

#include "pipeline/model/enums.h"
#include "pipeline/model/ordered_map.h"
#include "platform/json_writer.h"

#include <QString>
#include <algorithm>
#include <cstdint>

namespace plenwick {

class JsonReader;

// Web-hook filling of a column: one request per row.
struct WebhookConfig {
    WebhookMethod method = WebhookMethod::get;
    QString url; // "=..." is a formula giving the address
    OrderedMap<QString> headers; // a value "=..." is a formula
    QString body; // column-aware text; not sent with GET
    WebhookValueType valueType = WebhookValueType::content;
    int64_t sleep = 0; // milliseconds after each request
    int64_t timeout = 5000; // milliseconds per request
    QString jsonPath;
    bool strip = false; // strip HTML from the content first

    // The ranges a run holds the stored times to, the editor's sliders' own: a shared
    // document cannot keep a run waiting for days. The stored values stay as they are.
    static constexpr int64_t minTimeout = 200;
    static constexpr int64_t maxTimeout = 10'000;
    static constexpr int64_t maxSleep = 2'000;
    int64_t timeoutWhenRun() const { return std::clamp(timeout, minTimeout, maxTimeout); }
    int64_t sleepWhenRun() const { return std::clamp<int64_t>(sleep, 0, maxSleep); }

    // GET, no address, no headers, the content as the value.
    static WebhookConfig defaultNew() { return {}; }
    WebhookConfig clone() const { return *this; }

    static WebhookConfig fromJson(const JsonReader &json);
    Json toJson() const;

    bool operator==(const WebhookConfig &) const = default;
};

} // namespace plenwick
