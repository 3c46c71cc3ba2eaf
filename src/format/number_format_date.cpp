// The seam to date sections. A date section is rendered by translating its tokens into a
// date template and formatting the date-time through it; until that translation exists,
// a date section prints the value's default text.
#include "format/number_format.h"

namespace plenwick {

QString NumberFormat::dateTimeHandler()
{
    return value;
}

} // namespace plenwick
