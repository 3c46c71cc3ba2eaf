#pragma once

#include <QString>

namespace plenwick {

// The base address of the host that serves generated pictures, from the deployment settings:
// start-up sets it once; tests point it at a loopback server.
void setImageHostBaseAddress(const QString &address);
QString imageHostBaseAddress();

} // namespace plenwick
