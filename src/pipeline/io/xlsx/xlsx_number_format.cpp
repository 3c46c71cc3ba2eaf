#include "pipeline/io/xlsx/xlsx_number_format.h"

#include <array>
#include <string_view>
#include <vector>

namespace plenwick {

namespace {

struct BuiltInFormat {
    int id;
    std::u16string_view code;
};

// The formats a workbook may name by id alone, in their en-US forms. The short date (14) and
// the short date with time (22) follow the reader's locale in a spreadsheet program rather
// than their listed codes ("mm-dd-yy", "m/d/yy h:mm"); in en-US they show a four-digit year,
// and so do they here, so that a date template taken from them keeps the century. The East
// Asian date and time ids (27-36, 50-58) depend on the writer's locale; they get neutral
// codes of the same kind, so they still read as dates and times.
constexpr std::array builtInFormats {
    BuiltInFormat { 0, u"General" },
    BuiltInFormat { 1, u"0" },
    BuiltInFormat { 2, u"0.00" },
    BuiltInFormat { 3, u"#,##0" },
    BuiltInFormat { 4, u"#,##0.00" },
    BuiltInFormat { 5, u"$#,##0_);($#,##0)" },
    BuiltInFormat { 6, u"$#,##0_);[Red]($#,##0)" },
    BuiltInFormat { 7, u"$#,##0.00_);($#,##0.00)" },
    BuiltInFormat { 8, u"$#,##0.00_);[Red]($#,##0.00)" },
    BuiltInFormat { 9, u"0%" },
    BuiltInFormat { 10, u"0.00%" },
    BuiltInFormat { 11, u"0.00E+00" },
    BuiltInFormat { 12, u"# ?/?" },
    BuiltInFormat { 13,
        u"# ?"
        "?/?"
        "?" }, // split so that no "??/" trigraph can form
    BuiltInFormat { 14, u"m/d/yyyy" },
    BuiltInFormat { 15, u"d-mmm-yy" },
    BuiltInFormat { 16, u"d-mmm" },
    BuiltInFormat { 17, u"mmm-yy" },
    BuiltInFormat { 18, u"h:mm AM/PM" },
    BuiltInFormat { 19, u"h:mm:ss AM/PM" },
    BuiltInFormat { 20, u"h:mm" },
    BuiltInFormat { 21, u"h:mm:ss" },
    BuiltInFormat { 22, u"m/d/yyyy h:mm" },
    BuiltInFormat { 27, u"yyyy-mm-dd" },
    BuiltInFormat { 28, u"yyyy-mm-dd" },
    BuiltInFormat { 29, u"yyyy-mm-dd" },
    BuiltInFormat { 30, u"m/d/yy" },
    BuiltInFormat { 31, u"yyyy-mm-dd" },
    BuiltInFormat { 32, u"h:mm" },
    BuiltInFormat { 33, u"h:mm:ss" },
    BuiltInFormat { 34, u"h:mm AM/PM" },
    BuiltInFormat { 35, u"h:mm:ss AM/PM" },
    BuiltInFormat { 36, u"yyyy-mm-dd" },
    BuiltInFormat { 37, u"#,##0 ;(#,##0)" },
    BuiltInFormat { 38, u"#,##0 ;[Red](#,##0)" },
    BuiltInFormat { 39, u"#,##0.00;(#,##0.00)" },
    BuiltInFormat { 40, u"#,##0.00;[Red](#,##0.00)" },
    BuiltInFormat { 41, u"_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)" },
    BuiltInFormat { 42, u"_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)" },
    BuiltInFormat { 43, u"_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)" },
    BuiltInFormat { 44, u"_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)" },
    BuiltInFormat { 45, u"mm:ss" },
    BuiltInFormat { 46, u"[h]:mm:ss" },
    BuiltInFormat { 47, u"mmss.0" },
    BuiltInFormat { 48, u"##0.0E+0" },
    BuiltInFormat { 49, u"@" },
    BuiltInFormat { 50, u"yyyy-mm-dd" },
    BuiltInFormat { 51, u"yyyy-mm-dd" },
    BuiltInFormat { 52, u"yyyy-mm" },
    BuiltInFormat { 53, u"mm-dd" },
    BuiltInFormat { 54, u"yyyy-mm-dd" },
    BuiltInFormat { 55, u"h:mm AM/PM" },
    BuiltInFormat { 56, u"h:mm:ss AM/PM" },
    BuiltInFormat { 57, u"yyyy-mm" },
    BuiltInFormat { 58, u"mm-dd" },
};

char16_t lower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

bool startsWithNoCase(QStringView text, qsizetype at, std::u16string_view word)
{
    if (at + qsizetype(word.size()) > text.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        if (lower(text[at + qsizetype(i)].unicode()) != word[i])
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> builtInNumberFormatCode(int id)
{
    for (const auto &format : builtInFormats) {
        if (format.id == id)
            return QString::fromUtf16(format.code.data(), qsizetype(format.code.size()));
    }
    return std::nullopt;
}

XlsxDateKind dateKindOfFormatCode(QStringView code)
{
    // Date and time letters in order of appearance; 'a' stands for AM/PM and A/P. A ';'
    // ends a section, so a minute is never taken from a neighbouring section.
    std::vector<char16_t> parts;
    bool hasDate = false;
    bool hasTime = false;
    auto decideSection = [&] {
        for (size_t i = 0; i < parts.size(); ++i) {
            switch (parts[i]) {
            case u'y':
            case u'd':
                hasDate = true;
                break;
            case u'h':
            case u's':
            case u'a':
                hasTime = true;
                break;
            case u'm': {
                const bool afterHour = i > 0 && parts[i - 1] == u'h';
                const bool beforeSecond = i + 1 < parts.size() && parts[i + 1] == u's';
                (afterHour || beforeSecond ? hasTime : hasDate) = true;
                break;
            }
            case u'M': // elapsed minutes
                hasTime = true;
                break;
            }
        }
        parts.clear();
    };
    for (qsizetype i = 0; i < code.size(); ++i) {
        const char16_t c = code[i].unicode();
        switch (c) {
        case u'"': {
            const qsizetype close = code.indexOf(u'"', i + 1);
            i = close < 0 ? code.size() : close;
            continue;
        }
        case u'\\':
        case u'_':
        case u'*':
            ++i; // the next character is a literal, a padding width or a fill
            continue;
        case u'[': {
            const qsizetype close = code.indexOf(u']', i + 1);
            const QStringView inside = code.mid(i + 1, (close < 0 ? code.size() : close) - i - 1);
            if (!inside.isEmpty()) {
                const char16_t first = lower(inside[0].unicode());
                bool elapsed = first == u'h' || first == u'm' || first == u's';
                for (QChar letter : inside)
                    elapsed = elapsed && lower(letter.unicode()) == first;
                if (elapsed)
                    parts.push_back(first == u'm' ? u'M' : first);
            }
            i = close < 0 ? code.size() : close;
            continue;
        }
        case u';':
            decideSection();
            continue;
        default:
            break;
        }
        if (startsWithNoCase(code, i, u"am/pm")) {
            parts.push_back(u'a');
            i += 4;
            continue;
        }
        if (startsWithNoCase(code, i, u"a/p")) {
            parts.push_back(u'a');
            i += 2;
            continue;
        }
        const char16_t letter = lower(c);
        if (letter == u'y' || letter == u'm' || letter == u'd' || letter == u'h'
            || letter == u's') {
            // A run of one letter is one part ("yyyy", "mm").
            if (i == 0 || lower(code[i - 1].unicode()) != letter || parts.empty()
                || parts.back() != letter)
                parts.push_back(letter);
        }
    }
    decideSection();
    if (hasDate && hasTime)
        return XlsxDateKind::DateTime;
    if (hasDate)
        return XlsxDateKind::Date;
    if (hasTime)
        return XlsxDateKind::Time;
    return XlsxDateKind::None;
}

} // namespace plenwick
