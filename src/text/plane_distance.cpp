/*
 * Computes the moved plane's distance in whole numbers, so no rounding enters. The four plane
 * numbers are scaled by one power of ten to integers, and each nonzero term goes to a positive or
 * a negative total by its sign. The smaller total is then taken from the larger, and the point is
 * put back as the digits are written. For d = 1.5, a = 0.25, tx = 2 and the other terms 0, that is
 * 150 - 50 = 100, written 1.00.
 */
#include "text/plane_distance.h"

#include <algorithm>

namespace {

// Magnitudes are little-endian limbs in base 10^9.
using limbs = std::vector<std::uint32_t>;
constexpr std::uint32_t limb_base = 1000000000;

// Replaces n by n * factor + addend. Limbs stay below 10^9 and factor is at most 10^9 here, so
// each step fits 64 bits. Limbs are appended only for a leftover carry, so zero stays an empty
// vector.
void multiply_add(limbs& n, std::uint64_t factor, std::uint64_t addend)
{
    std::uint64_t carry = addend;
    for (std::uint32_t& limb : n) {
        const std::uint64_t v = limb * factor + carry;
        limb = static_cast<std::uint32_t>(v % limb_base);
        carry = v / limb_base;
    }
    while (carry) {
        n.push_back(static_cast<std::uint32_t>(carry % limb_base));
        carry /= limb_base;
    }
}

// The number's digits with the point moved `scale` places right.
void scaled_magnitude(const map_number& n, std::size_t scale, limbs& out)
{
    digit_run integer, fraction;
    plain_form(n, integer, fraction);
    out.clear();
    std::uint64_t chunk = 0, chunk_scale = 1;
    auto push_digit = [&](char digit) {
        chunk = chunk * 10 + static_cast<std::uint64_t>(digit - '0');
        chunk_scale *= 10;
        if (chunk_scale == limb_base) {
            multiply_add(out, chunk_scale, chunk);
            chunk = 0;
            chunk_scale = 1;
        }
    };
    for (std::size_t i = 0; i < integer.size(); ++i) push_digit(integer.at(i));
    for (std::size_t i = 0; i < scale; ++i) push_digit(i < fraction.size() ? fraction.at(i) : '0');
    // The last chunk may be short, so it is multiplied in by its own power of ten: 12.5 at scale 2
    // pushes 1, 2, 5, 0 and adds 1250 with chunk_scale 10000.
    multiply_add(out, chunk_scale, chunk);
}

// sum += n * factor
void add_product(limbs& sum, const limbs& n, std::uint64_t factor)
{
    // The spare limbs may stay zero, so the totals must be trimmed before compare, which takes the
    // longer vector for the larger number.
    if (sum.size() < n.size() + 2) sum.resize(n.size() + 2, 0);
    std::uint64_t carry = 0;
    std::size_t i = 0;
    for (; i < n.size(); ++i) {
        const std::uint64_t v = sum[i] + n[i] * factor + carry;
        sum[i] = static_cast<std::uint32_t>(v % limb_base);
        carry = v / limb_base;
    }
    for (; carry; ++i) {
        if (i == sum.size()) sum.push_back(0);
        const std::uint64_t v = sum[i] + carry;
        sum[i] = static_cast<std::uint32_t>(v % limb_base);
        carry = v / limb_base;
    }
}

void trim(limbs& n)
{
    while (!n.empty() && n.back() == 0) n.pop_back();
}

int compare(const limbs& a, const limbs& b)
{
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

// a -= b, for a >= b
void subtract(limbs& a, const limbs& b)
{
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::int64_t v = static_cast<std::int64_t>(a[i]) - borrow - (i < b.size() ? b[i] : 0);
        // Taken before the base is added back, while the sign of v still shows the shortfall.
        borrow = v < 0;
        if (v < 0) v += limb_base;
        a[i] = static_cast<std::uint32_t>(v);
    }
    trim(a);
}

void to_digits(const limbs& n, std::string& digits)
{
    digits.clear();
    if (n.empty()) return;
    digits += std::to_string(n.back());
    char limb[10];
    for (std::size_t i = n.size() - 1; i-- > 0;) {
        // Lower limbs keep their leading zeros: {5, 1} is 1000000005, not 15.
        std::snprintf(limb, sizeof limb, "%09u", n[i]);
        digits.append(limb, 9);
    }
}

std::size_t fraction_digits(const map_number& n)
{
    digit_run integer, fraction;
    plain_form(n, integer, fraction);
    return fraction.size();
}

bool is_zero(const limbs& n)
{
    return std::all_of(n.begin(), n.end(), [](std::uint32_t limb) { return limb == 0; });
}

} // namespace

void write_moved_plane_distance(const map_number (&plane)[4], const int_triple& offsets, byte_buffer& out,
                                plane_scratch& scratch)
{
    std::size_t scale = 0;
    for (const map_number& n : plane) scale = std::max(scale, fraction_digits(n));

    scratch.positive.clear();
    scratch.negative.clear();
    auto add_term = [&](const map_number& n, bool negative, std::uint64_t factor) {
        scaled_magnitude(n, scale, scratch.value);
        if (factor == 0 || is_zero(scratch.value)) return;
        add_product(negative ? scratch.negative : scratch.positive, scratch.value, factor);
    };
    add_term(plane[3], plane[3].negative, 1);
    const std::int32_t t[3] = {offsets.x, offsets.y, offsets.z};
    for (int axis = 0; axis < 3; ++axis) {
        // Widened first, so that negating the lowest 32-bit offset below cannot overflow.
        const std::int64_t factor = t[axis];
        // The term subtracted is coefficient · t: it lowers d when that product is positive.
        const bool product_negative = plane[axis].negative != (factor < 0);
        // With a = -2 and tx = 3 the product is -6, so 6 goes to the positive total.
        add_term(plane[axis], !product_negative, static_cast<std::uint64_t>(factor < 0 ? -factor : factor));
    }
    trim(scratch.positive);
    trim(scratch.negative);

    const bool negative = compare(scratch.positive, scratch.negative) < 0;
    limbs& result = negative ? scratch.negative : scratch.positive;
    subtract(result, negative ? scratch.positive : scratch.negative);

    to_digits(result, scratch.digits);
    // Leaves at least one digit before the point: 5 at scale 2 becomes 005, written 0.05, and an
    // empty zero at scale 0 becomes 0.
    if (scratch.digits.size() <= scale) scratch.digits.insert(0, scale + 1 - scratch.digits.size(), '0');
    if (negative && !result.empty()) out.push('-');
    const std::size_t whole = scratch.digits.size() - scale;
    out.append(scratch.digits.data(), whole);
    if (scale == 0) return;
    out.push('.');
    out.append(scratch.digits.data() + whole, scale);
}
