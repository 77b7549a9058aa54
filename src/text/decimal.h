#pragma once

#include <climits>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "text/byte_buffer.h"

// A number as a map writes it: an optional sign, digits, optionally a point
// followed by digits, optionally an exponent. The views point into the line.
struct map_number {
    std::string_view text; // the whole number as written
    bool negative = false;
    std::string_view int_digits;
    std::string_view frac_digits;
    std::int32_t exponent = 0;
    bool has_exponent = false;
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

// A number as written, its sign flipped when `negate`: the sign to write
// ('-', or 0 for none) and the text after it. A zero keeps its text, so no
// "-0" is ever made; a number that only moves keeps every digit.
struct signed_text {
    char sign;
    std::string_view text;
};
signed_text flipped_text(const map_number& n, bool negate);

// Whether such a number, written where another stood just after the
// character `before`, needs a space first: unsigned, it would run into a
// digit before it (a sign keeps numbers apart).
inline bool needs_space_before(const signed_text& turned, char before)
{
    const bool signed_start = turned.sign || turned.text.front() == '-' || turned.text.front() == '+';
    return !signed_start && before >= '0' && before <= '9';
}

// The double nearest sign·whole.fraction, for the short decimals that one
// division gets exactly right: when all the digits together are fewer than
// sixteen, both they and the power of ten are exact in a double, and the
// division rounds correctly, as strtod does. False for longer numbers.
inline bool short_decimal_value(bool negative, std::int64_t whole, std::string_view fraction, double& value)
{
    constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (fraction.size() > 15 || whole < 0 || whole >= static_cast<std::int64_t>(powers[15 - fraction.size()]))
        return false;
    std::int64_t digits = whole;
    for (char c : fraction) digits = digits * 10 + (c - '0');
    value = static_cast<double>(digits) / powers[fraction.size()];
    if (negative) value = -value;
    return true;
}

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

// `value` with at most `digits` after the point, trailing zeros and a bare
// point dropped, never "-0". Returns the length written, or zero when the
// text does not fit `capacity`.
std::size_t format_trimmed(double value, int digits, char* text, std::size_t capacity);
// The same, as a string (empty when it cannot be written).
std::string trimmed_text(double value, int digits);

// An angle in degrees that a quarter turn or a mirror gives: when `result`
// is n's value (`value`), negated or not, plus whole quarter turns, to
// within a millionth of a degree, appends that sum exactly (n's own text
// when it is n unchanged) and returns true. False, with nothing written,
// for any other result.
bool write_quarter_turned(const map_number& n, double value, double result, byte_buffer& out);

inline constexpr char digit_pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                      "8081828384858687888990919293949596979899";

// The numbers below 10000 written out, left-aligned in four bytes, with
// their length; eight bytes each, so an entry is one aligned load.
struct alignas(8) short_number {
    char text[4];
    std::uint32_t length;
};
inline constexpr std::array<short_number, 10000> short_numbers = [] {
    std::array<short_number, 10000> table{};
    for (int n = 0; n < 10000; ++n) {
        char digits[4] = {};
        int length = 0;
        for (int rest = n; length == 0 || rest > 0; rest /= 10) digits[length++] = static_cast<char>('0' + rest % 10);
        short_number& entry = table[static_cast<std::size_t>(n)];
        entry.length = static_cast<std::uint8_t>(length);
        for (int i = 0; i < length; ++i) entry.text[i] = digits[length - 1 - i];
    }
    return table;
}();

inline int decimal_digits(std::uint64_t n)
{
    int digits = 1;
    for (; n >= 10000; n /= 10000) digits += 4;
    return digits + (n >= 10) + (n >= 100) + (n >= 1000);
}

// Writes a signed integer in "%d" form at `p` (room for 20 characters) and
// returns the end of it.
inline char* put_integer(char* p, std::int64_t value)
{
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if (value < 0) {
        *p++ = '-';
        magnitude = 0 - magnitude;
    }
    if (magnitude < short_numbers.size()) {
        // Most map coordinates: four bytes from the table, of which the
        // number's own count.
        const short_number& n = short_numbers[magnitude];
        std::memcpy(p, n.text, 4);
        return p + n.length;
    }
    char* const end = p + decimal_digits(magnitude);
    char* d = end;
    while (magnitude >= 100) {
        const std::size_t pair = static_cast<std::size_t>(magnitude % 100) * 2;
        magnitude /= 100;
        d -= 2;
        d[0] = digit_pairs[pair];
        d[1] = digit_pairs[pair + 1];
    }
    if (magnitude >= 10) {
        d[-2] = digit_pairs[magnitude * 2];
        d[-1] = digit_pairs[magnitude * 2 + 1];
    } else {
        d[-1] = static_cast<char>('0' + magnitude);
    }
    return end;
}

// Moves the number (negative ? -1 : 1) * whole.fraction by `offset`, exactly,
// and writes the sum at p, which has room for 21 + fraction.size()
// characters. `fraction` is the digits after the point as written, and the
// sum keeps as many: when the sign changes they become their complement to
// one. Returns the end, or nullptr when the sum is outside the signed 32-bit
// range. `whole` must be below 10^18.
inline char* put_moved_decimal(char* p, bool negative, std::int64_t whole, std::string_view fraction,
                               std::int32_t offset, moved_value& value)
{
    if (fraction.empty()) {
        const std::int64_t sum = (negative ? -whole : whole) + offset;
        if (sum < INT32_MIN || sum > INT32_MAX) return nullptr;
        value.floor = value.ceil = static_cast<std::int32_t>(sum);
        return put_integer(p, sum);
    }
    std::size_t last_nonzero = fraction.size();
    for (std::size_t i = fraction.size(); i-- > 0;) {
        if (fraction[i] != '0') {
            last_nonzero = i;
            break;
        }
    }
    const bool fractional = last_nonzero < fraction.size();
    const std::int64_t k = (negative ? -whole : whole) + offset; // the sum is k plus the signed fraction
    bool minus;
    bool complement = false;
    std::int64_t magnitude;
    if (!fractional) {
        minus = k < 0;
        magnitude = minus ? -k : k;
    } else if (!negative) {
        minus = k < 0;
        complement = minus;
        magnitude = minus ? -k - 1 : k;
    } else {
        minus = k <= 0;
        complement = !minus;
        magnitude = minus ? -k : k - 1;
    }
    const std::int64_t above = magnitude + (fractional ? 1 : 0);
    if (minus ? above > std::int64_t{1} << 31 : above > INT32_MAX) return nullptr;
    value.floor = static_cast<std::int32_t>(minus ? -above : magnitude);
    value.ceil = static_cast<std::int32_t>(minus ? -magnitude : above);

    if (minus) *p++ = '-';
    p = put_integer(p, magnitude);
    if (fraction.empty()) return p;
    *p++ = '.';
    if (!complement) {
        std::memcpy(p, fraction.data(), fraction.size());
        return p + fraction.size();
    }
    for (std::size_t i = 0; i < fraction.size(); ++i) {
        const char c = fraction[i];
        p[i] = i < last_nonzero ? static_cast<char>('0' + '9' - c) : i == last_nonzero ? static_cast<char>('0' + 10 - (c - '0')) : '0';
    }
    return p + fraction.size();
}

