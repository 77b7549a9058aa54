/*
 * Writes millionths as decimal text using integer arithmetic alone, so no digit is lost to
 * rounding, and joins six such values into the text of a bounds.
 */
#include "map/geometry_bounds.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

std::string micro_text(micro value)
{
    const bool negative = value < 0;
    // The magnitude of INT64_MIN does not fit: no map value comes near it.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string text = std::to_string(magnitude / micro_per_unit);
    // The remainder loses its leading zeros as a number, so they are put back before the trailing
    // ones go: 12500000 gives 12 and "500000", hence "12.5"; 1 gives "000001", hence "0.000001". A
    // zero remainder skips this, so the trimming loop always meets a digit to stop at.
    if (const std::uint64_t fraction = magnitude % micro_per_unit) {
        std::string digits = std::to_string(fraction);
        digits.insert(0, 6 - digits.size(), '0');
        while (digits.back() == '0') digits.pop_back();
        text.append(".").append(digits);
    }
    return negative ? text.insert(0, 1, '-') : text;
}

std::string geometry_text(const geometry_bounds& b)
{
    if (b.empty()) return "nothing";
    std::string text;
    for (const micro_point* p : {&b.mins, &b.maxs}) {
        text.append(text.empty() ? "(" : " .. (").append(micro_text((*p)[0]));
        text.append(", ").append(micro_text((*p)[1])).append(", ").append(micro_text((*p)[2])).append(")");
    }
    return text;
}

