#pragma once

#include <QString>

namespace plenwick {

// What the REST service answered: its status code and its body as text. Callers read both;
// an error status is a reply like any other, not an exception.
struct ApiReply {
    static constexpr int firstRefusedStatus = 400;

    int status = 0;
    QString body;
    // Set by the REST client when its error dialog has shown this reply's body.
    bool errorShown = false;

    // The service refused the request (400 or more).
    bool refused() const { return status >= firstRefusedStatus; }
};

} // namespace plenwick
