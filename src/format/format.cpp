#include "format/format.h"

#include "core/value.h"
#include "format/format_cache.h"
#include "format/general_format.h"
#include "format/plain_number_code.h"
#include "format/recent_slots.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

bool isGeneral(const QString &code)
{
    if (code.size() != 7)
        return false;
    // ASCII letters compare without a lower-cased copy; anything else as before.
    bool ascii = true;
    for (qsizetype i = 0; i < 7 && ascii; ++i) {
        const char16_t c = code[i].unicode();
        ascii = c < 0x80;
        if (ascii && char16_t(c | 0x20) != u"general"[i])
            return false;
    }
    return ascii || code.toLower() == u"general";
}

// The plain number code of a format code, read once per code and thread.
const std::optional<PlainNumberCode> &plainCode(const QString &code)
{
    thread_local RecentSlots<QString, std::optional<PlainNumberCode>> codes;
    return codes.find(
        code, [](const QString &key) { return PlainNumberCode::of(fmtCache().sections(key)); });
}

QString render(const Value &value, const QString &formatCode, CellType cellType)
{
    const bool general = isGeneral(formatCode);
    const bool asNumber = cellType == CellType::number || cellType == CellType::date;
    if (asNumber && value.isNumber() && !general) {
        if (const auto &plain = plainCode(formatCode)) {
            if (std::optional<QString> text = plain->render(value.numberAsDouble()))
                return *std::move(text);
        }
    }

    QString code = formatCode;
    if (general) {
        if (value.isNumber()) {
            const double number = value.numberAsDouble();
            return std::isfinite(number) ? generalFmtNum(number) : value.defaultText();
        }
        if (value.isBool())
            return value.toBool() ? u"TRUE"_s : u"FALSE"_s;
        if (value.isDateTime())
            code = u"m/d/yy"_s;
    }

    return formatThroughSections(value, code, cellType);
}

} // namespace

QString formatThroughSections(const Value &value, const QString &code, CellType cellType)
{
    NumberFormat state;
    // The thread's recent slot keeps the sections alive for this call (nothing below looks
    // up another code), so the state points at them without a share of its own: every worker
    // rendering the same code would otherwise write to the one count of the cached sections.
    state.sections = SectionsPtr(SectionsPtr(), recentSections(code).get());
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
