// The General format's clean-up steps are these regular expressions, written out by hand
// because they run for every cell:
//   trailingZeroesAndDecimal = (?:\.0*|(\.\d*[1-9])0+)$        -> group 1
//   mantissaZeroesAndDecimal = (?:\.0*|(\.\d*[1-9])0+)[Ee]     -> group 1 + "E", every match
//   expWithSingleDigit       = (E[+-])(\d)$                    -> group 1 + "0" + group 2
#include "format/general_format.h"

#include "format/general_digits.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace plenwick {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Drops the zeros that end digits[begin, end) and the point at begin-1 when nothing else
// is left; returns the kept part including the point, or "" for a bare point.
std::string_view keptFraction(std::string_view fraction)
{
    size_t end = fraction.size();
    while (end > 1 && fraction[end - 1] == '0')
        --end;
    return end == 1 ? std::string_view() : fraction.substr(0, end);
}

std::string stripDecimalText(const std::string &text)
{
    const size_t point = text.rfind('.');
    if (point == std::string::npos)
        return text;
    for (size_t i = point + 1; i < text.size(); ++i) {
        if (!isDigit(text[i]))
            return text;
    }
    return text.substr(0, point) + std::string(keptFraction(std::string_view(text).substr(point)));
}

std::string normalizeExpText(const std::string &text)
{
    if (text.find('E') == std::string::npos)
        return text;
    std::string out;
    size_t copied = 0;
    for (size_t e = 0; e < text.size(); ++e) {
        if (text[e] != 'E' && text[e] != 'e')
            continue;
        size_t point = e;
        while (point > copied && isDigit(text[point - 1]))
            --point;
        if (point == copied || text[point - 1] != '.')
            continue;
        --point;
        const std::string_view fraction = std::string_view(text).substr(point, e - point);
        const bool allZeros = fraction.find_first_not_of('0', 1) == std::string_view::npos;
        if (!allZeros && fraction.back() != '0')
            continue; // nothing to drop: the expression does not match here
        out.append(text, copied, point - copied);
        out += keptFraction(fraction);
        out += 'E';
        copied = e + 1;
    }
    out.append(text, copied);
    const size_t n = out.size();
    if (n >= 3 && isDigit(out[n - 1]) && (out[n - 2] == '+' || out[n - 2] == '-')
        && out[n - 3] == 'E')
        out.insert(n - 1, 1, '0');
    return out;
}

std::string smallExpText(double x)
{
    const size_t width = x < 0 ? 12 : 11;
    std::string text = stripDecimalText(fixedDigits(x, 12));
    if (text.size() <= width)
        return text;
    text = significantDigits(x, 10);
    if (text.size() <= width)
        return text;
    return exponentialDigits(x);
}

std::string largeExpText(double x)
{
    const size_t width = x < 0 ? 12 : 11;
    const std::string text = stripDecimalText(fixedDigits(x, 11));
    if (text.size() <= width && text != "0" && text != "-0")
        return text;
    return significantDigits(x, 6);
}

} // namespace

QString generalFmtNum(double x)
{
    // Whole numbers below 1e10 come out of the rules below as their plain digits: they
    // fit the width, every decimal is a zero and no exponent is needed.
    if (std::fabs(x) < 1e10 && x == std::trunc(x)) {
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, int64_t(x)).ptr;
        return QString::fromLatin1(buffer, end - buffer);
    }
    // The class is computed as written, uncorrected: an exact power of ten may fall into
    // the class below it (1000 gives 2). Zero, NaN and the infinities have no class.
    const double e = std::floor(std::log(std::fabs(x)) / 2.302585092994046);
    std::string text;
    if (!std::isfinite(e))
        text = largeExpText(x);
    else if (e >= -4 && e <= -1)
        text = significantDigits(x, int(e) + 10);
    else if (std::fabs(e) <= 9)
        text = smallExpText(x);
    else if (e == 10)
        text = fixedDigits(x, 10).substr(0, 12);
    else
        text = largeExpText(x);
    for (char &c : text) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    }
    return QString::fromLatin1(stripDecimalText(normalizeExpText(text)));
}

QString smallExp(double x)
{
    return QString::fromLatin1(smallExpText(x));
}

QString largeExp(double x)
{
    return QString::fromLatin1(largeExpText(x));
}

QString normalizeExp(const QString &text)
{
    return QString::fromStdString(normalizeExpText(text.toStdString()));
}

QString stripDecimal(const QString &text)
{
    return QString::fromStdString(stripDecimalText(text.toStdString()));
}

} // namespace plenwick
