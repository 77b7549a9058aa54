#pragma once

// The bounds of a map's geometry (brush corners, patch control points,
// entity origins), in millionths of a unit. Corners are computed from
// planes in floating point and rounded to the nearest millionth, so a
// corner that lies on a whole number lands exactly on it.

#include <array>
#include <cstdint>
#include <string>

#include "text/int_triple.h"

using micro = std::int64_t;
constexpr micro micro_per_unit = 1000000;

using micro_point = std::array<micro, 3>;

// A coordinate in map units, rounded to the nearest millionth: half away
// from zero, as llround does, without its call (map values stay far below
// where a double stops holding whole millionths). Inline, as is widening
// the bounds: every piece of a followed map comes here.
inline micro to_micro(double units)
{
    const double scaled = units * static_cast<double>(micro_per_unit);
    return static_cast<micro>(scaled + (scaled < 0 ? -0.5 : 0.5));
}
// "-12.5", "64", "0.000001": as few digits as the value needs.
std::string micro_text(micro value);

struct geometry_bounds {
    micro_point mins{INT64_MAX, INT64_MAX, INT64_MAX};
    micro_point maxs{INT64_MIN, INT64_MIN, INT64_MIN};

    bool empty() const { return mins[0] > maxs[0]; }
    void include(const micro_point& p)
    {
        for (std::size_t axis = 0; axis < 3; ++axis) {
            mins[axis] = p[axis] < mins[axis] ? p[axis] : mins[axis];
            maxs[axis] = p[axis] > maxs[axis] ? p[axis] : maxs[axis];
        }
    }
    void include(const geometry_bounds& b)
    {
        if (b.empty()) return;
        include(b.mins);
        include(b.maxs);
    }
    // The same bounds moved by whole units.
    geometry_bounds moved(const int_triple& offsets) const
    {
        if (empty()) return *this;
        geometry_bounds b = *this;
        for (int axis = 0; axis < 3; ++axis) {
            const micro shift = micro{offsets.at(axis)} * micro_per_unit;
            b.mins[static_cast<std::size_t>(axis)] += shift;
            b.maxs[static_cast<std::size_t>(axis)] += shift;
        }
        return b;
    }

    friend bool operator==(const geometry_bounds&, const geometry_bounds&) = default;
};

// "(x, y, z) .. (x, y, z)", or "nothing" for empty bounds.
std::string geometry_text(const geometry_bounds& b);

// The first axis on which the bounds leave -limit..limit: 0, 1 or 2, and
// the value there; -1 when they stay within (a value on the limit is
// within).
inline int axis_beyond(const geometry_bounds& b, std::int32_t limit, micro& value)
{
    if (b.empty()) return -1;
    const micro edge = micro{limit} * micro_per_unit;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        if (b.mins[axis] < -edge) {
            value = b.mins[axis];
            return static_cast<int>(axis);
        }
        if (b.maxs[axis] > edge) {
            value = b.maxs[axis];
            return static_cast<int>(axis);
        }
    }
    return -1;
}
