/*
 * Works out a grid-aligned centring offset and sums offsets in 64 bits, so that a sum too big for
 * 32 bits is refused rather than wrapped, and words the limit error.
 */
#include "placement.h"

namespace {

// floor(a / b) for b > 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    // Division truncates toward zero, so a negative inexact quotient is one too high: -44 / 32
    // gives -1, the floor is -2.
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

} // namespace

int_triple center_offsets(const bounds& b, std::int32_t grid)
{
    if (bounds_empty(b)) return {0, 0, 0};
    int_triple offset;
    for (int axis = 0; axis < 3; ++axis) {
        // floor(s / 2g + 1/2) = floor((s + g) / 2g), in whole numbers.
        const std::int64_t sum = std::int64_t{b.mins.at(axis)} + b.maxs.at(axis);
        // Needs grid > 0. Bounds 10..50 on grid 16: floor(76 / 32) = 2, offset -32; a centre
        // halfway between multiples rounds up.
        const std::int64_t steps = floor_div(sum + grid, 2 * std::int64_t{grid});
        // The centre lies within 32 bits, so this offset does too.
        offset.at(axis) = static_cast<std::int32_t>(-grid * steps);
    }
    return offset;
}

bool add_offsets(const int_triple& a, const int_triple& b, int_triple& sum)
{
    for (int axis = 0; axis < 3; ++axis) {
        const std::int64_t s = std::int64_t{a.at(axis)} + b.at(axis);
        // On failure the axes before this one are already written to sum.
        if (s < INT32_MIN || s > INT32_MAX) return false;
        sum.at(axis) = static_cast<std::int32_t>(s);
    }
    return true;
}

std::string limit_message(const std::string& input, const limit_breach& breach, std::int32_t limit)
{
    // The minus sign is put before the limit as text, so limit must not be negative.
    return input + ":" + std::to_string(breach.line) + ": a moved point lies beyond the limit: " + breach.axis +
           " is " + std::to_string(breach.value) + ", outside -" + std::to_string(limit) + ".." +
           std::to_string(limit) + "; no file was changed";
}
