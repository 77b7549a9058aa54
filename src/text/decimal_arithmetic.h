#pragma once

// Exact products and quotients of numbers as a map writes them, written as
// plain decimals: what scaling a map needs, never through binary floating
// point.

#include <string>

#include "text/decimal.h"

// Digits a result may have before it is refused: more than any map needs.
inline constexpr std::size_t max_result_digits = 60;

// a·b, exactly: "-2.5" for -1.25 and 2; no trailing zeros after the point,
// no "-0". False when the result would have more than max_result_digits.
bool decimal_product(const map_number& a, const map_number& b, std::string& product);

// a/b, when it has a decimal form of at most max_result_digits digits (b's
// digits, without its point, at most 18; b not zero). False otherwise.
bool decimal_quotient(const map_number& a, const map_number& b, std::string& quotient);

// The number written plainly as the results are ("2.5" for "2.50e0"): equal
// values give equal text. Empty when it would be too long.
std::string plain_decimal(const map_number& n);

// Reads `text` as one number (whose views point into it); false when it is
// not one.
bool read_number(std::string_view text, map_number& n);
