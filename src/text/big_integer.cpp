/*
 * Exact integer arithmetic on a sign and a magnitude held in 32-bit limbs, least significant
 * first. The constructor and the operators that compute new limbs finish with trim, so each value
 * has one form and compare_magnitudes can go by length first. exact_value turns a written number
 * into a mantissa and a power of ten, and scaled_to brings mantissas to a common exponent so that
 * they can be added or compared as whole numbers.
 */
#include "text/big_integer.h"

#include <algorithm>

namespace {

constexpr std::uint64_t limb_base = std::uint64_t{1} << 32;

// Written numbers never need more: 10^±60 is far beyond any map.
constexpr int most_digits = 60;

} // namespace

big_integer::big_integer(std::int64_t value)
{
    negative_ = value < 0;
    // The magnitude without overflow, for INT64_MIN too.
    std::uint64_t m = negative_ ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    // Zero pushes no limb and stays an empty vector; 2^32 + 5 becomes {5, 1}.
    while (m) {
        limbs_.push_back(static_cast<std::uint32_t>(m));
        m >>= 32;
    }
    trim();
}

void big_integer::trim()
{
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    // Zero carries no sign, so results that cancel out equal a plain zero.
    if (limbs_.empty()) negative_ = false;
}

big_integer big_integer::operator-() const
{
    big_integer r = *this;
    if (!r.limbs_.empty()) r.negative_ = !r.negative_;
    return r;
}

int big_integer::compare_magnitudes(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    // Valid only without leading zero limbs: the longer magnitude is then the larger.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

big_integer operator+(const big_integer& a, const big_integer& b)
{
    big_integer r;
    if (a.negative_ == b.negative_) {
        r.negative_ = a.negative_;
        std::uint64_t carry = 0;
        // The loop runs on while a carry is left, which adds a limb: {0xFFFFFFFF} + {1} gives {0,
        // 1}.
        for (std::size_t i = 0; i < std::max(a.limbs_.size(), b.limbs_.size()) || carry; ++i) {
            const std::uint64_t sum = carry + (i < a.limbs_.size() ? a.limbs_[i] : 0) + (i < b.limbs_.size() ? b.limbs_[i] : 0);
            r.limbs_.push_back(static_cast<std::uint32_t>(sum));
            carry = sum >> 32;
        }
        r.trim();
        return r;
    }
    // Signs differ: the larger magnitude less the smaller, with its sign.
    const bool a_larger = big_integer::compare_magnitudes(a.limbs_, b.limbs_) >= 0;
    const big_integer& big = a_larger ? a : b;
    const big_integer& small = a_larger ? b : a;
    r.negative_ = big.negative_;
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < big.limbs_.size(); ++i) {
        // Signed, so that a borrow shows as a negative value. For {0, 1} - {1} the first limb is
        // -1 and becomes 0xFFFFFFFF, the second is 1 - 1 = 0, and trim drops it.
        std::int64_t d = static_cast<std::int64_t>(big.limbs_[i]) - borrow - (i < small.limbs_.size() ? small.limbs_[i] : 0);
        borrow = d < 0;
        if (d < 0) d += static_cast<std::int64_t>(limb_base);
        r.limbs_.push_back(static_cast<std::uint32_t>(d));
    }
    r.trim();
    return r;
}

big_integer operator*(const big_integer& a, const big_integer& b)
{
    big_integer r;
    if (a.limbs_.empty() || b.limbs_.empty()) return r;
    r.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < b.limbs_.size() || carry; ++j) {
            // Cannot overflow: the largest product plus the largest limb and carry is exactly 2^64
            // - 1.
            const std::uint64_t cur = r.limbs_[i + j] + carry +
                                      (j < b.limbs_.size() ? std::uint64_t{a.limbs_[i]} * b.limbs_[j] : 0);
            r.limbs_[i + j] = static_cast<std::uint32_t>(cur);
            carry = cur >> 32;
        }
    }
    r.negative_ = a.negative_ != b.negative_;
    // The product may need one limb fewer than was set aside: 2 * 3 leaves {6, 0}.
    r.trim();
    return r;
}

int compare(const big_integer& a, const big_integer& b)
{
    if (a.sign() != b.sign()) return a.sign() < b.sign() ? -1 : 1;
    const int m = big_integer::compare_magnitudes(a.limbs_, b.limbs_);
    // Among negative numbers the larger magnitude is the smaller value.
    return a.negative_ ? -m : m;
}

big_integer big_integer::power_of_ten(int n)
{
    big_integer r = 1;
    // 10^20 takes two steps of 10^9 and a rest of 100. A negative n skips both loops and gives 1.
    for (; n >= 9; n -= 9) r = r * big_integer{1000000000};
    std::int64_t rest = 1;
    for (; n > 0; --n) rest *= 10;
    return r * big_integer{rest};
}

std::optional<exact_decimal> exact_value(const map_number& n)
{
    const std::size_t digits = n.int_digits.size() + n.frac_digits.size();
    // Dropping the point lowers the exponent by one for each fraction digit: 12.50e3 is 1250 times
    // 10^1.
    const std::int64_t exponent = std::int64_t{n.exponent} - static_cast<std::int64_t>(n.frac_digits.size());
    if (digits > most_digits || exponent > most_digits || exponent < -2 * most_digits) return std::nullopt;
    exact_decimal d;
    d.exponent = static_cast<int>(exponent);
    // Nine digits at a time.
    std::int64_t chunk = 0;
    int in_chunk = 0;
    auto add_digit = [&](char c) {
        chunk = chunk * 10 + (c - '0');
        if (++in_chunk == 9) {
            d.mantissa = d.mantissa * big_integer{1000000000} + big_integer{chunk};
            chunk = 0;
            in_chunk = 0;
        }
    };
    for (const char c : n.int_digits) add_digit(c);
    for (const char c : n.frac_digits) add_digit(c);
    // The unfinished chunk shifts the mantissa by its own length only: of eleven digits, the last
    // two multiply it by 100.
    if (in_chunk) d.mantissa = d.mantissa * big_integer::power_of_ten(in_chunk) + big_integer{chunk};
    if (n.negative) d.mantissa = -d.mantissa;
    return d;
}

big_integer scaled_to(const exact_decimal& d, int exponent)
{
    // The exponent asked for must not exceed d.exponent, or the mantissa comes back unscaled.
    // 12.5, held as 125 and -1, gives 12500 at exponent -3.
    return d.mantissa * big_integer::power_of_ten(d.exponent - exponent);
}
