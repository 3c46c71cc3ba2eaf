#include "format/date_replace_map.h"

namespace plenwick {

namespace {

// The date token table, one array per group: era, years, months, days, weekdays, 12-hour
// and 24-hour hours, minutes, seconds, fractions, AM/PM and quarter. An empty code has no
// spreadsheet form, so those fields vanish from spreadsheet codes. The labels (and the
// group name "FRACITIONAL_SECOND") are spelt as users have always seen them.
constexpr InputFormat era[] = { { u"G", u"Era designator", u"" } };
constexpr InputFormat year[] = {
    { u"yyyy", u"Full numeric year", u"yyyy" },
    { u"yy", u"Two digit year", u"yy" },
};
constexpr InputFormat month[] = {
    { u"M", u"Month without leading zero", u"m" },
    { u"MM", u"Month with leading zero", u"mm" },
    { u"MMM", u"Month as abbreviation", u"mmm" },
    { u"MMMM", u"Month as full name", u"mmmm" },
};
constexpr InputFormat dayInMonth[] = {
    { u"d", u"Day without leading zero", u"d" },
    { u"dd", u"Day with leading zero", u"dd" },
};
constexpr InputFormat dayOfWeek[] = {
    { u"EEE", u"Day as abbreviation", u"ddd" },
    { u"EEEE", u"Day as full name", u"dddd" },
};
constexpr InputFormat hour12[] = {
    { u"h", u"Hour without leading zero", u"h AM/PM" },
    { u"hh", u"Hour with leading zero", u"hh AM/PM" },
};
constexpr InputFormat hour24[] = {
    { u"H", u"Hour without leading zero", u"h" },
    { u"HH", u"Hour with leading zero", u"hh" },
};
constexpr InputFormat minute[] = {
    { u"m", u"Minute without leading zero", u"m" },
    { u"mm", u"Minute with leading zero", u"mm" },
};
constexpr InputFormat second[] = {
    { u"s", u"Second without leading zero", u"s" },
    { u"ss", u"Second with leading zero", u"ss" },
};
constexpr InputFormat fraction[] = {
    { u"S", u"Fracitional second, minimum 3 digits", u"" },
    { u"SSSSSS", u"Fracitional second, minimum 6 digits", u"" },
};
constexpr InputFormat amPm[] = { { u"a", u"AM/PM marker", u"AM/PM" } };
constexpr InputFormat quarter[] = { { u"Q", u"Quarter", u"" } };

constexpr FormatInputOption options[] = {
    { u"ERA", era },
    { u"YEAR", year },
    { u"MONTH", month },
    { u"DAY_IN_MONTH", dayInMonth },
    { u"DAY_OF_WEEK", dayOfWeek },
    { u"HOUR12", hour12 },
    { u"HOUR24", hour24 },
    { u"MINUTE", minute },
    { u"SECOND", second },
    { u"FRACITIONAL_SECOND", fraction },
    { u"AM_PM", amPm },
    { u"QUARTER", quarter },
};

} // namespace

std::span<const FormatInputOption> dateFormatOptions()
{
    return options;
}

DateCodeMap excelDateFormatReplaceMap()
{
    DateCodeMap map;
    map.reserve(23);
    for (const FormatInputOption &option : options) {
        for (const InputFormat &variant : option.variants)
            map.emplace_back(QString::fromUtf16(variant.token), QString::fromUtf16(variant.code));
    }
    return map;
}

} // namespace plenwick
