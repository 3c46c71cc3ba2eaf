/*
 * Translates between the text of a date formula and the state of the date selector.
 * DateSelectorState::read sorts a text into nothing, today, a relative date or an exact one, and
 * text() writes the state back in the forms that read recognises, so the patterns and the written
 * strings have to change together. Exact dates go through the formula engine's own Date function,
 * and today at midnight stands in when they give no date.
 */
#include "ui/models/date_formula.h"

#include "formula/column_index.h"
#include "formula/eval_context.h"
#include "formula/expressions/int_expression.h"
#include "formula/functions/date.h"

#include <QRegularExpression>
#include <QStringList>
#include <exception>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace plenwick {

namespace {

// dateValueInfo indexes this by the enum's value, so the rows follow its order. The first strings
// of days, weeks and months are also the units written into DATEADD and matched on reading.
constexpr std::array<DateValueInfo, 5> infos = { {
    { u"today", u"today", u"TODAY()" },
    { u"days", u"days ago/from now", u"" },
    { u"weeks", u"weeks ago/from now", u"" },
    { u"months", u"months ago/from now", u"" },
    { u"exact", u"exact date", u"" },
} };

std::optional<DateValue> valueNamed(const QString &name)
{
    for (DateValue value : dateValues) {
        if (name == QStringView(dateValueInfo(value).name))
            return value;
    }
    return std::nullopt;
}

// A count as written: an optional minus sign and digits, nothing else, and a magnitude
// that fits. None for "1-2", "--3" or too many digits.
std::optional<int64_t> readCount(const QString &text)
{
    static const QRegularExpression shape(u"^-?[0-9]+$"_s);
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    // The smallest 64-bit number is refused because readRelative negates negative counts, and its
    // negation does not fit.
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    if (!ok || number == std::numeric_limits<qlonglong>::min())
        return std::nullopt;
    return int64_t(number);
}

void readRelative(const QString &text, DateSelectorState &state)
{
    state.startof = text.startsWith(u"STARTOF"_s);
    // Not anchored, so the DATEADD inside a STARTOF is found too.
    // STARTOF(DATEADD(TODAY(),-2,"weeks"), "weeks-sun") gives startof, weeks, ago and count 2; a
    // text that does not match stays at days.
    static const QRegularExpression relative(uR"re(DATEADD\(TODAY\(\),([0-9-]+),"([a-z]+)"\))re"_s);
    const QRegularExpressionMatch match = relative.match(text);
    state.value = DateValue::days;
    if (match.hasMatch()) {
        state.value = valueNamed(match.captured(2)).value_or(DateValue::days);
        if (const auto number = readCount(match.captured(1))) {
            state.ago = *number < 0;
            state.count = *number < 0 ? -*number : *number;
        }
    }
    if (state.startof && state.value == DateValue::weeks) {
        // Tied to the end of the text, so the outer weeks-sun is read and not the inner weeks of
        // DATEADD. A plain weeks leaves sow unchanged.
        static const QRegularExpression weekStart(uR"re("(weeks[a-z0-9-]*)"\)$)re"_s);
        const QRegularExpressionMatch start = weekStart.match(text);
        const QString unit = start.hasMatch() ? start.captured(1) : QString();
        if (unit == u"weeks-sat"_s)
            state.sow = WeekStart::saturday;
        else if (unit == u"weeks-sun"_s)
            state.sow = WeekStart::sunday;
    }
}

QString startUnit(DateValue value, WeekStart sow)
{
    if (value != DateValue::weeks)
        return QStringView(dateValueInfo(value).name).toString();
    switch (sow) {
    case WeekStart::saturday:
        return u"weeks-sat"_s;
    case WeekStart::sunday:
        return u"weeks-sun"_s;
    case WeekStart::monday:
        break;
    }
    return u"weeks"_s;
}

} // namespace

const DateValueInfo &dateValueInfo(DateValue value)
{
    return infos[size_t(value)];
}

DateTime todayAtMidnight()
{
    // The calendar day is taken in local time, which near midnight can differ from the UTC day.
    const DateTime::Fields now = DateTime::now().toLocal().fields();
    return DateTime::fromFields(now.year, now.month, now.day).value_or(DateTime());
}

DateTime exactDateOf(const QString &exactText)
{
    if (!exactText.startsWith(u"DATE("_s))
        return todayAtMidnight();
    QString numbers = exactText;
    numbers.remove(u"DATE("_s).remove(u')');
    const QStringList pieces = numbers.split(u',');
    if (pieces.size() < 1 || pieces.size() > 6)
        return todayAtMidnight();
    Arguments args;
    // DATE(2024,3,5) has become 2024,3,5 and gives three arguments. Each is read as a whole
    // number, so the context needs no columns or variables.
    for (const QString &piece : pieces)
        args.push_back(std::make_unique<IntExpression>(piece));
    const ColumnIndex noColumns;
    const Variables noVariables;
    const EvalContext context(noColumns, {}, noVariables);
    CallState state;
    try {
        const Value date = Date().value(args, context, state);
        if (date.isDateTime())
            return date.dateTime();
    } catch (const std::exception &) {
        // Not whole numbers, or a moment out of range: the editor starts from today.
    }
    return todayAtMidnight();
}

DateSelectorState DateSelectorState::read(const QString &text)
{
    DateSelectorState state;
    if (text.isEmpty()) {
        // Nothing chosen.
    } else if (text == QStringView(dateValueInfo(DateValue::today).formula)) {
        state.value = DateValue::today;
    } else if (text.startsWith(u"DATEADD"_s) || text.startsWith(u"STARTOF"_s)) {
        readRelative(text, state);
    } else {
        state.value = DateValue::exact;
        state.exactText = text;
        state.includeTime = text.split(u',').size() >= 4;
    }
    // Set in every case: without a DATE( text it is today at midnight, so the exact date has a
    // start value when the selector is switched to it.
    state.dt = exactDateOf(state.exactText);
    return state;
}

QString DateSelectorState::text() const
{
    if (!value)
        throw UnknownDateError();
    switch (*value) {
    case DateValue::today:
        return QStringView(dateValueInfo(DateValue::today).formula).toString();
    case DateValue::exact: {
        const DateTime::Fields f = dt.fields();
        QString out = u"DATE(%1,%2,%3"_s.arg(f.year).arg(f.month).arg(f.day);
        if (includeTime)
            out += u",%1,%2,%3"_s.arg(f.hour).arg(f.minute).arg(f.second);
        return out + u')';
    }
    case DateValue::days:
    case DateValue::weeks:
    case DateValue::months:
        break;
    }
    // The sign lives in ago and count is the magnitude: ago with 3 days gives
    // DATEADD(TODAY(),-3,"days").
    const int64_t n = ago ? -count : count;
    const QString unit = QStringView(dateValueInfo(*value).name).toString();
    const QString relative = u"DATEADD(TODAY(),%1,\"%2\")"_s.arg(n).arg(unit);
    if (!startof)
        return relative;
    return u"STARTOF(%1, \"%2\")"_s.arg(relative, startUnit(*value, sow));
}

QString withTimeKey(const QString &variableId)
{
    return variableId + u"->wt"_s;
}

QString withTimeFlag(const QString &formula)
{
    // The prefix is needed because a STARTOF text around DATEADD also splits into four pieces.
    // DATE(2024,3,5) has three and gives FALSE; with hour, minute and second it has six and gives
    // TRUE.
    const bool withTime = formula.startsWith(u"DATE("_s) && formula.split(u',').size() > 3;
    return withTime ? u"TRUE"_s : u"FALSE"_s;
}

} // namespace plenwick
