#pragma once

#include "platform/datetime.h"

#include <QString>
#include <optional>
#include <vector>

namespace plenwick {

// A date pattern made only of numeric fields (yyyy, MM, dd, HH, mm, ss, and the short M, d,
// H, m, s of one or two digits) and literal text, read without the locale engine: the common
// machine-written forms
// ("yyyy-MM-dd'T'HH:mm:ss", "dd/MM/yyyy") are most of the cells a loader reads, and the
// engine's general parser is far slower. It reads only texts that fit the pattern exactly,
// with every field in its usual range; anything else is left to the engine, so the results
// are the engine's own.
class FixedDigitPattern {
public:
    // None for a pattern with any other letter, a repeated field, or no field at all.
    static std::optional<FixedDigitPattern> of(const QString &pattern);

    // The local date-time of a text that fits; none when the engine must decide.
    std::optional<DateTime> read(const QString &text) const;

private:
    enum class Field { Year, Month, Day, Hour, Minute, Second };
    struct Part {
        std::optional<Field> field; // none: literal
        QString literal;
        int width = 0; // 1: the short form, one or two digits
    };

    std::vector<Part> m_parts;
};

} // namespace plenwick
