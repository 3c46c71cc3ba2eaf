#include "format/date_code_format.h"

#include "format/lcid.h"
#include "format/nfp_parser.h"
#include "format/number_format.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace plenwick {

DateCodeFormat dateCodeFormat(const QString &code)
{
    NumberFormat state;
    state.sections = std::make_shared<const std::vector<nfp::Section>>(nfp::Parser().parse(code));
    state.cellType = CellType::date;
    state.number = 0;
    // Only the template and the locale are read; the rendered text is not used.
    state.value = u"43543"_s;
    state.dateTimeHandler();

    DateCodeFormat out;
    out.dateTemplate = state.dateTemplate;
    out.localeCode = state.localeCode;
    if (!state.localeCode.isEmpty())
        out.locale = lcidToTag(state.localeCode).value_or(QString());
    return out;
}

} // namespace plenwick
