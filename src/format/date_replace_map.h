#pragma once

#include <QString>
#include <span>
#include <utility>
#include <vector>

namespace plenwick {

// Field name of a date template to spreadsheet date code, in insertion order.
using DateCodeMap = std::vector<std::pair<QString, QString>>;

// One variant of a date field: the token templates hold (also the date library's pattern
// letters), its label in the variant sheet, and its spreadsheet code ("" has none).
struct InputFormat {
    const char16_t *token;
    const char16_t *label;
    const char16_t *code;
};

// A field group of the date token table and its variants, numbered from 1.
struct FormatInputOption {
    const char16_t *group;
    std::span<const InputFormat> variants;
};

// The date token table: twelve groups in the order the custom format editor offers them.
std::span<const FormatInputOption> dateFormatOptions();

// A new map from each date token of the token table (its groups in order, each group's
// variants in order) to the code that spreadsheet files use for it. 23 entries.
DateCodeMap excelDateFormatReplaceMap();

} // namespace plenwick
