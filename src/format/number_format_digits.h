#pragma once

#include "platform/number_text.h"

#include <string>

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

} // namespace plenwick
