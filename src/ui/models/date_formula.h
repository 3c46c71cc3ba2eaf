#pragma once

#include "platform/datetime.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace plenwick {

// The kinds of a stored date value, in the order the kind drop-down lists them.
enum class DateValue { today, days, weeks, months, exact };

struct DateValueInfo {
    const char16_t *name; // also the unit written into DATEADD
    const char16_t *label;
    const char16_t *formula; // the whole stored text of the kind, "" when it has parameters
};
const DateValueInfo &dateValueInfo(DateValue value);
inline constexpr std::array<DateValue, 5> dateValues
    = { DateValue::today, DateValue::days, DateValue::weeks, DateValue::months, DateValue::exact };

// The first day of a week for the start of a week, in the order the choice shows them.
enum class WeekStart { saturday, sunday, monday };

// Asking for the formula of a value whose kind was never chosen.
class UnknownDateError : public std::runtime_error {
public:
    UnknownDateError() : std::runtime_error("unknown date") {}
};

// A stored date formula read into the choices of the date value editor, and written back:
//
//   ""                                           nothing chosen (read only)
//   TODAY()                                      today
//   DATEADD(TODAY(),n,"unit")                    n units from now, negative n: ago
//   STARTOF(DATEADD(TODAY(),n,"unit"), "start")  the same at the start of its unit
//   DATE(y,m,d) or DATE(y,m,d,h,mi,s)            an exact date, with or without time
//
// Units are "days", "weeks" and "months"; the start is the unit, or for weeks "weeks"
// (Monday), "weeks-sun" or "weeks-sat". What cannot be read falls back: a relative text of
// another shape is one day ago, an unknown unit days, an unreadable week start Monday.
struct DateSelectorState {
    std::optional<DateValue> value;
    int64_t count = 1; // never negative: `ago` carries the direction
    bool ago = true;
    bool startof = false;
    WeekStart sow = WeekStart::monday;
    bool includeTime = false;
    QString exactText; // the stored text when it is neither today nor relative
    // The exact date being edited, in the engine's own fields, so a year the calendar
    // cannot show (year 0) is written back as it was until a date is picked.
    DateTime dt;

    static DateSelectorState read(const QString &text);
    // Throws UnknownDateError while no kind is chosen.
    QString text() const;
};

// The date an exact text stands for: the numbers of a "DATE(" text through the formula
// language's DATE; today at 00:00 local time for anything else (pieces that are not whole
// numbers, fewer than one or more than six of them, a moment out of range).
DateTime exactDateOf(const QString &exactText);
DateTime todayAtMidnight();

// The key beside a date variable's value that says whether it carries a time of day, and
// that flag as stored for a formula: "TRUE" for a "DATE(" text of more than three numbers.
QString withTimeKey(const QString &variableId);
QString withTimeFlag(const QString &formula);

} // namespace plenwick
