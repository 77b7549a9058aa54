#include "place/placement.h"

#include <climits>
#include <cstdio>

namespace {

// floor(a / b) for b > 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

} // namespace

offset64 center_offsets(const geometry_bounds& b, std::int32_t grid)
{
    if (b.empty()) return {0, 0, 0};
    offset64 offset;
    const std::int64_t step = std::int64_t{grid} * micro_per_unit;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        // floor(s / 2g + 1/2) = floor((s + g) / 2g), in whole millionths.
        const std::int64_t sum = b.mins[axis] + b.maxs[axis];
        offset[axis] = -grid * floor_div(sum + step, 2 * step);
    }
    return offset;
}

namespace {

// ceil(a / b) for b > 0.
std::int64_t ceil_div(std::int64_t a, std::int64_t b) { return -floor_div(-a, b); }

} // namespace

offset64 beside_offsets(const geometry_bounds& in, const geometry_bounds& base, int axis, int side, std::int32_t gap,
                        std::int32_t grid)
{
    offset64 offset{0, 0, 0};
    const auto a = static_cast<std::size_t>(axis);
    const micro gap_micro = micro{gap} * micro_per_unit;
    // Against the side, never closer than the gap.
    if (side > 0) offset[a] = ceil_div(base.maxs[a] + gap_micro - in.mins[a], micro_per_unit);
    else offset[a] = floor_div(base.mins[a] - gap_micro - in.maxs[a], micro_per_unit);
    const std::int64_t step = std::int64_t{grid} * micro_per_unit;
    for (std::size_t other = 0; other < 3; ++other) {
        if (other == a) continue;
        if (other == 2) {
            // Floors level: the lowest z equal, to the nearest whole unit.
            offset[2] = floor_div(base.mins[2] - in.mins[2] + micro_per_unit / 2, micro_per_unit);
            continue;
        }
        // Centres lined up: half the difference of the sums, on the grid.
        const std::int64_t twice = base.mins[other] + base.maxs[other] - in.mins[other] - in.maxs[other];
        offset[other] = grid * floor_div(twice + step, 2 * step);
    }
    return offset;
}

int_triple rounded_centre(const geometry_bounds& b)
{
    // The offset that centres the bounds on a grid of 1 is minus the
    // rounded centre; the centre of any map within 32 bits fits them.
    const offset64 center = center_offsets(b, 1);
    return {static_cast<std::int32_t>(-center[0]), static_cast<std::int32_t>(-center[1]),
            static_cast<std::int32_t>(-center[2])};
}

bool add_offsets(const int_triple& a, const offset64& b, int_triple& sum)
{
    for (int axis = 0; axis < 3; ++axis) {
        const std::int64_t s = std::int64_t{a.at(axis)} + b[static_cast<std::size_t>(axis)];
        if (s < INT32_MIN || s > INT32_MAX) return false;
        sum.at(axis) = static_cast<std::int32_t>(s);
    }
    return true;
}

std::string offset_text(const offset64& o)
{
    char text[80];
    const int n = std::snprintf(text, sizeof text, "(%lld, %lld, %lld)", static_cast<long long>(o[0]),
                                static_cast<long long>(o[1]), static_cast<long long>(o[2]));
    return std::string(text, static_cast<std::size_t>(n));
}

std::string limit_message(const std::string& input, const limit_breach& breach, std::int32_t limit,
                          const std::string& whose)
{
    return input + ":" + std::to_string(breach.line) + ": " + breach.what + (whose.empty() ? "" : " of " + whose) +
           " lies beyond the limit: " + breach.axis + " reaches " + micro_text(breach.value) + ", outside -" +
           std::to_string(limit) + ".." + std::to_string(limit) + "; no file was changed";
}
