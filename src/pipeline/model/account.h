#pragma once

#include "platform/json_writer.h"

#include <QString>

namespace plenwick {

class JsonReader;

// The signed-in user's account as the service reports it.
struct Account {
    QString email;
    int64_t tokens = 0; // the AI token balance
    bool pro = false; // held as read

    static Account fromJson(const JsonReader &json);
    Json toJson() const;

    bool operator==(const Account &) const = default;
};

} // namespace plenwick
