#pragma once

#include <stdexcept>

namespace plenwick {

// A workbook that cannot be read: not a zip, a damaged or hostile package, a missing part,
// broken XML. Carries the short text the page shows.
class XlsxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace plenwick
