#pragma once

// Signed integers of any size, for the few decisions that must not be left
// to floating point: which side of a plane a corner of a brush lies on, when
// the corner is a quotient of products of the brush's written numbers. Only
// what those decisions need: sums, differences, products and comparison.

#include <cstdint>
#include <optional>
#include <vector>

#include "text/decimal.h"

class big_integer {
public:
    big_integer() = default;
    big_integer(std::int64_t value); // NOLINT: a whole number is one of these

    int sign() const { return limbs_.empty() ? 0 : (negative_ ? -1 : 1); }
    big_integer operator-() const;
    friend big_integer operator+(const big_integer& a, const big_integer& b);
    friend big_integer operator-(const big_integer& a, const big_integer& b) { return a + -b; }
    friend big_integer operator*(const big_integer& a, const big_integer& b);
    friend int compare(const big_integer& a, const big_integer& b);
    friend bool operator==(const big_integer& a, const big_integer& b) { return compare(a, b) == 0; }
    friend bool operator<(const big_integer& a, const big_integer& b) { return compare(a, b) < 0; }
    friend bool operator<=(const big_integer& a, const big_integer& b) { return compare(a, b) <= 0; }

    // 10 to the power `n`.
    static big_integer power_of_ten(int n);

private:
    void trim();
    static int compare_magnitudes(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b);

    std::vector<std::uint32_t> limbs_; // the magnitude, least significant first, no leading zeros
    bool negative_ = false;
};

// A written number exactly: mantissa times 10 to the power exponent.
struct exact_decimal {
    big_integer mantissa;
    int exponent = 0;
};

// Nothing for a number whose exponent takes it beyond any map's reach (or
// with more digits than any map writes).
std::optional<exact_decimal> exact_value(const map_number& n);

// The mantissa of `d` written at the smaller exponent `exponent`.
big_integer scaled_to(const exact_decimal& d, int exponent);
