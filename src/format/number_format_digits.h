#pragma once

#include "platform/number_text.h"

#include <optional>
#include <string>
#include <utility>

namespace plenwick {

// Number sections round half up on the shortest decimal text of a value (2.675 with two
// decimals is 2.68), never on its binary value. These work on those digits: |x| =
// d1.d2...dk x 10^exponent; the sign is the caller's.

// Moves the decimal point right (percent signs scale by 100 each without a binary product).
ShortestDigits shiftedDigits(ShortestDigits digits, int places);
// The whole part of the digits (the floor of a non-negative value).
ShortestDigits wholeDigits(ShortestDigits digits);
// decimals digits after the point, padded on the left with "0" to width characters.
std::string fixedPointText(const ShortestDigits &digits, int width, int decimals);
// One digit, decimals digits after the point, "E", sign and at least two exponent digits.
std::string scientificText(const ShortestDigits &digits, int decimals);
// An integral double in plain digits ("3", "100000000000000000000").
std::string integerText(double value);

// The lengths of the integer and fractional part of the default number text of the digits'
// magnitude (numberTextUtf8): "5.0" has (1, 1), "1.5e-7" (1, 4), "1e-7" (4, 0).
std::pair<int, int> numberPartLengths(const ShortestDigits &digits);

// What a number section's placeholders ask for, counted over its tokens.
struct DigitLayout {
    int integerHashes = 0;
    int integerZeros = 0;
    int fractionHashes = 0;
    int fractionZeros = 0;
    int exponentZeros = 0;
    int percents = 0;
    bool scientific = false;
    bool fraction = false;
};
// The digits of a magnitude as the layout shows them, percent signs included; none when the
// section cannot show them (an exponent that is not two zeros, absurdly many "%").
std::optional<std::string> layoutDigits(const ShortestDigits &digits, const DigitLayout &layout);

// A "," between each three digits of the leading run of digits before the first ".".
std::string withThousandsSeparators(const std::string &text);

} // namespace plenwick
