#include "format/number_format_digits.h"

#include <cmath>
#include <cstdlib>

namespace plenwick {

namespace {

bool isZero(const ShortestDigits &digits)
{
    return digits.digits == "0";
}

// Rounds the digit string half up at `keep` digits: drops the rest and carries into the
// kept digits; returns true when the carry put a new "1" in front.
bool roundAt(std::string &digits, size_t keep)
{
    if (digits.size() < keep + 1)
        digits.resize(keep + 1, '0');
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (!up)
        return false;
    for (size_t i = keep; i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

} // namespace

ShortestDigits shiftedDigits(ShortestDigits digits, int places)
{
    if (!isZero(digits))
        digits.exponent += places;
    return digits;
}

ShortestDigits wholeDigits(ShortestDigits digits)
{
    if (isZero(digits))
        return digits;
    if (digits.exponent < 0)
        return ShortestDigits{"0", 0, digits.negative};
    if (int(digits.digits.size()) > digits.exponent + 1)
        digits.digits.resize(size_t(digits.exponent) + 1);
    return digits;
}

std::string fixedPointText(const ShortestDigits &digits, int width, int decimals)
{
    // Positional digits: the first `integers` of them stand before the point.
    std::string positional;
    size_t integers = 1;
    if (isZero(digits)) {
        positional = "0";
    } else if (digits.exponent >= 0) {
        integers = size_t(digits.exponent) + 1;
        positional = digits.digits;
    } else {
        positional = std::string(size_t(-digits.exponent), '0') + digits.digits;
    }
    if (roundAt(positional, integers + size_t(decimals)))
        ++integers;
    std::string text = positional.substr(0, integers);
    if (decimals > 0) {
        text += '.';
        text.append(positional.substr(integers));
    }
    if (int(text.size()) < width)
        text.insert(0, size_t(width) - text.size(), '0');
    return text;
}

std::string scientificText(const ShortestDigits &digits, int decimals)
{
    std::string mantissa = digits.digits;
    int exponent = isZero(digits) ? 0 : digits.exponent;
    if (roundAt(mantissa, size_t(decimals) + 1)) {
        mantissa.pop_back();
        ++exponent;
    }
    std::string text = mantissa.substr(0, 1);
    if (decimals > 0) {
        text += '.';
        text.append(mantissa.substr(1));
    }
    std::string exponentDigits = std::to_string(std::abs(exponent));
    if (exponentDigits.size() < 2)
        exponentDigits.insert(0, 1, '0');
    return text + "E" + (exponent < 0 ? "-" : "+") + exponentDigits;
}

std::string integerText(double value)
{
    ShortestDigits digits = shortestDigits(std::fabs(value));
    std::string text = fixedPointText(wholeDigits(digits), 0, 0);
    return value < 0 ? "-" + text : text;
}

} // namespace plenwick
