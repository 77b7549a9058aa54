/*
 * Multiplies and divides decimals digit by digit, so nothing is rounded. Each operand becomes one
 * run of digits plus a count of places after the point; the arithmetic treats the digits as an
 * integer and settles the point separately, then the result is trimmed and turned into text. The
 * caller's string is set only on success.
 */
#include "text/decimal_arithmetic.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "text/map_chars.h"

namespace {

// A decimal as its digits (most significant first, no leading zeros) and
// how many of them stand after the point.
struct digits_and_point {
    std::vector<int> digits;
    std::size_t fraction = 0;
    bool negative = false;
};

// Whole and fraction digits join into one run: 0.5 becomes 0, 5 with one place. Leading zeros
// stay, and are skipped later where they matter.
digits_and_point split(const map_number& n)
{
    digit_run integer, fraction;
    plain_form(n, integer, fraction);
    digits_and_point d;
    d.negative = n.negative;
    d.fraction = fraction.size();
    for (std::size_t i = 0; i < integer.size(); ++i) d.digits.push_back(integer.at(i) - '0');
    for (std::size_t i = 0; i < fraction.size(); ++i) d.digits.push_back(fraction.at(i) - '0');
    return d;
}

// The digits written with the point `fraction` places from the right,
// trimmed; false when they are too many.
bool write(const digits_and_point& d, std::string& out)
{
    std::vector<int> digits = d.digits;
    std::size_t fraction = d.fraction;
    while (fraction > 0 && !digits.empty() && digits.back() == 0) {
        digits.pop_back();
        --fraction;
    }
    while (digits.size() < fraction + 1) digits.insert(digits.begin(), 0);
    // At least one digit now stands before the point (a 5 with two places was padded to 0, 0, 5),
    // and the skip keeps the last of them: 0.05.
    std::size_t first = 0;
    while (first + 1 < digits.size() - fraction && digits[first] == 0) ++first;
    if (digits.size() - first > max_result_digits) return false;
    const bool zero = std::all_of(digits.begin(), digits.end(), [](int v) { return v == 0; });
    out.clear();
    if (d.negative && !zero) out += '-';
    for (std::size_t i = first; i < digits.size(); ++i) {
        if (i == digits.size() - fraction) out += '.';
        out += static_cast<char>('0' + digits[i]);
    }
    return true;
}

} // namespace

bool decimal_product(const map_number& a, const map_number& b, std::string& product)
{
    const digits_and_point x = split(a), y = split(b);
    if (x.digits.size() + y.digits.size() > 2 * max_result_digits) return false;
    digits_and_point p;
    p.negative = x.negative != y.negative;
    p.fraction = x.fraction + y.fraction;
    p.digits.assign(x.digits.size() + y.digits.size(), 0);
    for (std::size_t i = x.digits.size(); i-- > 0;) {
        int carry = 0;
        for (std::size_t j = y.digits.size(); j-- > 0;) {
            int& cell = p.digits[i + j + 1];
            const int sum = cell + x.digits[i] * y.digits[j] + carry;
            cell = sum % 10;
            carry = sum / 10;
        }
        // Earlier rows wrote only to cells after i, so this one is still 0. No cell sum exceeds 9
        // + 81 + 9 = 99, so the carry is a single digit.
        p.digits[i] += carry;
    }
    return write(p, product);
}

bool decimal_quotient(const map_number& a, const map_number& b, std::string& quotient)
{
    const digits_and_point x = split(a), y = split(b);
    std::uint64_t divisor = 0;
    std::size_t significant = 0;
    for (int v : y.digits) {
        if (divisor == 0 && v == 0) continue;
        // A divisor below 10^18 keeps rest * 10 + 9 below 10^19, which fits 64 bits.
        if (++significant > 18) return false;
        divisor = divisor * 10 + static_cast<std::uint64_t>(v);
    }
    if (divisor == 0) return false;
    // a/b = (X / 10^xf) / (Y / 10^yf): X/Y, its point moved by yf - xf.
    digits_and_point q;
    q.negative = x.negative != y.negative;
    std::uint64_t rest = 0;
    std::size_t produced = 0;
    // Long division, running past X's digits until nothing remains: 1/8 gives 0, 1, 2, 5, three of
    // them extra, so 0.125. The cap on produced digits ends quotients such as 1/3, whose rest
    // never reaches 0.
    for (std::size_t i = 0;; ++i) {
        if (i >= x.digits.size() && rest == 0) break;
        if (++produced > 2 * max_result_digits) return false;
        rest = rest * 10 + static_cast<std::uint64_t>(i < x.digits.size() ? x.digits[i] : 0);
        q.digits.push_back(static_cast<int>(rest / divisor));
        rest %= divisor;
    }
    // Digits past X's own are places after the point.
    const std::size_t extra = q.digits.size() > x.digits.size() ? q.digits.size() - x.digits.size() : 0;
    std::size_t fraction = x.fraction + extra;
    if (fraction < y.fraction) {
        // 5 / 0.5 divides to the digit 1 with no places, but the divisor's one place moves the
        // point right, so a zero is appended: 10.
        q.digits.insert(q.digits.end(), y.fraction - fraction, 0);
        fraction = 0;
    } else {
        fraction -= y.fraction;
    }
    q.fraction = fraction;
    return write(q, quotient);
}

std::string plain_decimal(const map_number& n)
{
    std::string text;
    return write(split(n), text) ? text : std::string();
}

bool read_number(std::string_view text, map_number& n)
{
    const char* const end = text.data() + text.size();
    const char* p = text.data();
    while (p < end && is_blank(*p)) ++p;
    const char* after = scan_number(p, end, n);
    while (after && after < end && is_blank(*after)) ++after;
    return after == end;
}
