#include "format/format.h"

#include "format/format_cache.h"
#include "format/general_format.h"
#include "formula/value.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

bool isGeneral(const QString &code)
{
    return code.size() == 7 && code.toLower() == u"general";
}

QString render(const Value &value, const QString &formatCode, CellType cellType)
{
    QString code = formatCode;
    if (isGeneral(code)) {
        if (value.isNumber()) {
            const double number = value.numberAsDouble();
            return std::isfinite(number) ? generalFmtNum(number) : value.defaultText();
        }
        if (value.isBool())
            return value.toBool() ? u"TRUE"_s : u"FALSE"_s;
        if (value.isDateTime())
            code = u"m/d/yy"_s;
    }

    NumberFormat state;
    state.sections = fmtCache().sections(code);
    state.cellType = cellType;
    state.value = value.defaultText();
    if (value.isDateTime())
        state.dateTime = value.dateTime();
    state.getValueSectionType(value);
    state.prepareNumberic(value);

    const auto &sections = *state.sections;
    for (size_t i = 0; i < sections.size(); ++i) {
        if (sections[i].type != state.valueSectionType)
            continue;
        state.sectionIndex = int(i);
        if (!state.numeric)
            return state.textHandler();
        if (sections[i].type == nfp::sections::Positive)
            return state.positiveHandler();
        return state.negativeHandler();
    }
    return state.value;
}

} // namespace

QString format(const Value &value, const QString &formatCode, CellType cellType)
{
    try {
        return render(value, formatCode, cellType);
    } catch (...) {
        // Rendering a cell never stops a run; an exhausted allocation is the only way here.
        return value.defaultText();
    }
}

} // namespace plenwick
