#pragma once

#include <stdexcept>

namespace plenwick {

// A date template that cannot be converted or applied: an unknown field for spreadsheet
// codes, a locale without date data, or a text that does not fit the template.
class DateTemplateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace plenwick
