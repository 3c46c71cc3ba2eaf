#pragma once

#include <string>

namespace plenwick {

// Number-to-text conversions of the General format. Each starts from the exact value the
// double holds and takes the nearest result with the requested digits; an exact tie goes
// away from zero (printf and to_chars would round it to even). A negative number keeps its
// "-" even when its rounded digits are all zero. NaN and the infinities give "NaN",
// "Infinity" and "-Infinity".

// N (0 to 20) digits after the point; from 1e21 up the shortest round-trip form ("1e+21").
std::string fixedDigits(double x, int decimals);
// N (1 to 21) significant digits, positional or exponential ("1.23457e+11", "0.000123457").
std::string significantDigits(double x, int digits);
// Six significant digits, always exponential ("1.23457e-7").
std::string exponentialDigits(double x);

// Whether x times 10^decimals lies exactly halfway between two integers; decimals may be
// negative (a tie at the tens, hundreds, ...). x is finite and above 0.
bool isDecimalTie(double x, int decimals);

} // namespace plenwick
