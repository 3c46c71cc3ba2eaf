#include "format/fixed_digit_pattern.h"

#include "platform/civil_date.h"

#include <array>

namespace plenwick {

namespace {

// Letter and the widths it is read with: the only fields read here. A width of one is the
// short form ("d", "M"), which takes one or two digits.
struct FieldLetter {
    char16_t letter;
    bool shortForm;
    int width;
};
constexpr std::array fieldLetters = {
    FieldLetter { u'y', false, 4 },
    FieldLetter { u'M', true, 2 },
    FieldLetter { u'd', true, 2 },
    FieldLetter { u'H', true, 2 },
    FieldLetter { u'm', true, 2 },
    FieldLetter { u's', true, 2 },
};

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Whether a text begins (ends) with a digit of any script; an empty one does not.
bool startsWithDigit(const QString &text)
{
    return !text.isEmpty() && text.front().isDigit();
}

bool endsWithDigit(const QString &text)
{
    return !text.isEmpty() && text.back().isDigit();
}

} // namespace

std::optional<FixedDigitPattern> FixedDigitPattern::of(const QString &pattern)
{
    FixedDigitPattern result;
    std::array<bool, fieldLetters.size()> seen {};
    QString literal;
    const auto flushLiteral = [&] {
        if (!literal.isEmpty())
            result.m_parts.push_back(Part { std::nullopt, std::exchange(literal, QString()), 0 });
    };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == u'\'') { // quoted literal; '' is one apostrophe
            if (i + 1 < pattern.size() && pattern[i + 1] == u'\'') {
                literal += u'\'';
                i += 2;
                continue;
            }
            qsizetype end = i + 1;
            for (;;) {
                if (end >= pattern.size())
                    return std::nullopt;
                if (pattern[end] == u'\'') {
                    if (end + 1 < pattern.size() && pattern[end + 1] == u'\'') {
                        literal += u'\'';
                        end += 2;
                        continue;
                    }
                    break;
                }
                literal += pattern[end++];
            }
            i = end + 1;
            continue;
        }
        if (!isLetter(c)) {
            literal += c;
            ++i;
            continue;
        }
        qsizetype run = i;
        while (run < pattern.size() && pattern[run] == c)
            ++run;
        const int width = int(run - i);
        size_t which = 0;
        while (which < fieldLetters.size() && fieldLetters[which].letter != c.unicode())
            ++which;
        if (which == fieldLetters.size() || seen[which])
            return std::nullopt;
        const FieldLetter &letter = fieldLetters[which];
        if (width != letter.width && !(letter.shortForm && width == 1))
            return std::nullopt;
        seen[which] = true;
        flushLiteral();
        result.m_parts.push_back(Part { Field(which), QString(), width });
        i = run;
    }
    flushLiteral();
    // A field right after a field has no literal to end it: the engine reads such digits
    // differently, so it keeps those patterns. So does a short field beside a literal that
    // begins or ends with a digit of any script, which the engine would read on into.
    bool anyField = false;
    for (size_t p = 0; p < result.m_parts.size(); ++p) {
        const Part &part = result.m_parts[p];
        if (!part.field)
            continue;
        anyField = true;
        if (p > 0 && result.m_parts[p - 1].field)
            return std::nullopt;
        if (part.width == 1) {
            // The part after may be a field, with no literal: that pair fails when the loop
            // reaches it.
            if (p > 0 && endsWithDigit(result.m_parts[p - 1].literal))
                return std::nullopt;
            if (p + 1 < result.m_parts.size() && startsWithDigit(result.m_parts[p + 1].literal))
                return std::nullopt;
        }
    }
    if (!anyField)
        return std::nullopt;
    return result;
}

std::optional<DateTime> FixedDigitPattern::read(const QString &text) const
{
    std::array<int, 6> values { 1970, 1, 1, 0, 0, 0 };
    qsizetype at = 0;
    for (const Part &part : m_parts) {
        if (!part.field) {
            if (!QStringView(text).sliced(at).startsWith(part.literal))
                return std::nullopt;
            at += part.literal.size();
            continue;
        }
        // A short field takes one or two digits; a third is left to the engine, which reads
        // every digit of the run.
        const qsizetype width = part.width > 1                   ? part.width
            : at + 1 < text.size() && isAsciiDigit(text[at + 1]) ? 2
                                                                 : 1;
        if (at + width > text.size())
            return std::nullopt;
        int value = 0;
        for (qsizetype k = 0; k < width; ++k) {
            const QChar c = text[at + k];
            if (!isAsciiDigit(c))
                return std::nullopt;
            value = value * 10 + int(c.unicode() - u'0');
        }
        at += width;
        if (part.width == 1 && at < text.size() && text[at].isDigit())
            return std::nullopt;
        values[size_t(*part.field)] = value;
    }
    // The text must end where the pattern does (the engine would read on into more digits),
    // and every field must be in range (the engine rolls values over by its own rules).
    if (at != text.size())
        return std::nullopt;
    const auto [year, month, day, hour, minute, second] = values;
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)
        || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return DateTime::fromFields(year, month, day, hour, minute, second);
}

} // namespace plenwick
