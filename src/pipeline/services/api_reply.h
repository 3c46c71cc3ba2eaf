#pragma once

#include <QString>

namespace plenwick {

// What the REST service answered: its status code and its body as text. Callers read both;
// an error status is a reply like any other, not an exception.
struct ApiReply {
    int status = 0;
    QString body;
};

} // namespace plenwick
