#pragma once

#include <stdexcept>

namespace plenwick {

// A request that got no usable HTTP reply: no connection, a name not found, a connection
// cut off, an address that does not parse, or the time-out. Never repeated, no dialog.
class TransportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace plenwick
