#include "format/date_replace_map.h"

namespace plenwick {

namespace {
struct DateToken {
    const char16_t *field;
    const char16_t *code;
};

// The date token table, one line per group: era, years, months, days, weekdays, 12-hour and
// 24-hour hours, minutes, seconds, fractions, AM/PM and quarter. An empty code has no
// spreadsheet form.
// clang-format off
constexpr DateToken dateTokens[] = {
    {u"G", u""},
    {u"yyyy", u"yyyy"}, {u"yy", u"yy"},
    {u"M", u"m"}, {u"MM", u"mm"}, {u"MMM", u"mmm"}, {u"MMMM", u"mmmm"},
    {u"d", u"d"}, {u"dd", u"dd"},
    {u"EEE", u"ddd"}, {u"EEEE", u"dddd"},
    {u"h", u"h AM/PM"}, {u"hh", u"hh AM/PM"},
    {u"H", u"h"}, {u"HH", u"hh"},
    {u"m", u"m"}, {u"mm", u"mm"},
    {u"s", u"s"}, {u"ss", u"ss"},
    {u"S", u""}, {u"SSSSSS", u""},
    {u"a", u"AM/PM"},
    {u"Q", u""},
};
// clang-format on
} // namespace

DateCodeMap excelDateFormatReplaceMap()
{
    DateCodeMap map;
    map.reserve(std::size(dateTokens));
    for (const DateToken &token : dateTokens)
        map.emplace_back(QString::fromUtf16(token.field), QString::fromUtf16(token.code));
    return map;
}

} // namespace plenwick
