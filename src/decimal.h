#pragma once

#include <cstdint>
#include <string_view>

#include "byte_buffer.h"

// A number as a map writes it: an optional sign, digits, optionally a point
// followed by digits, optionally an exponent. The views point into the line.
struct map_number {
    std::string_view text; // the whole number as written
    bool negative = false;
    std::string_view int_digits;
    std::string_view frac_digits;
    std::int32_t exponent = 0;
    bool has_exponent = false;
    // Set when the number is an integer short enough to add in 64 bits.
    bool small_integer = false;
    std::uint64_t small_value = 0;
};

// A run of decimal digits that is a slice of a number's digits, padded with
// zeros where an exponent moves the point past them.
struct digit_run {
    std::size_t zeros_before = 0;
    std::string_view first;
    std::string_view second;
    std::size_t zeros_after = 0;

    std::size_t size() const { return zeros_before + first.size() + second.size() + zeros_after; }
    char at(std::size_t i) const
    {
        if (i < zeros_before) return '0';
        i -= zeros_before;
        if (i < first.size()) return first[i];
        i -= first.size();
        if (i < second.size()) return second[i];
        return '0';
    }
};

// Splits a number into the integer and fraction digits of its plain form,
// the form without an exponent.
void plain_form(const map_number& n, digit_run& integer, digit_run& fraction);

// Exponents beyond this would expand a few characters into thousands of
// digits; such text is not taken for a coordinate.
inline constexpr std::int32_t max_exponent = 1000;

// Reads the longest number that starts at `p`. Returns the end of it, or
// nullptr when no number starts there.
const char* scan_number(const char* p, const char* end, map_number& n);

// The integers that enclose a moved coordinate.
struct moved_value {
    std::int32_t floor = 0;
    std::int32_t ceil = 0;
};

// Adds `offset` to `n` exactly, in decimal, and appends the sum: integers as
// "%d" writes them, fractions with as many digits after the point as the
// plain form of the input has, never with a minus sign on zero. Returns false,
// with `out` partly written, when the sum lies outside the signed 32-bit range.
bool write_moved_number(const map_number& n, std::int32_t offset, byte_buffer& out, moved_value& value);

// Appends a signed integer in "%d" form.
void write_integer(std::int64_t value, byte_buffer& out);
