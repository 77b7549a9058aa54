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

// A coordinate in map units, rounded to the nearest millionth.
micro to_micro(double units);
// "-12.5", "64", "0.000001": as few digits as the value needs.
std::string micro_text(micro value);

struct geometry_bounds {
    micro_point mins{INT64_MAX, INT64_MAX, INT64_MAX};
    micro_point maxs{INT64_MIN, INT64_MIN, INT64_MIN};

    bool empty() const { return mins[0] > maxs[0]; }
    void include(const micro_point& p);
    void include(const geometry_bounds& b);
    // The same bounds moved by whole units.
    geometry_bounds moved(const int_triple& offsets) const;

    friend bool operator==(const geometry_bounds&, const geometry_bounds&) = default;
};

// "(x, y, z) .. (x, y, z)", or "nothing" for empty bounds.
std::string geometry_text(const geometry_bounds& b);

// The first axis on which the bounds leave -limit..limit: 0, 1 or 2, and
// the value there; -1 when they stay within (a value on the limit is
// within).
int axis_beyond(const geometry_bounds& b, std::int32_t limit, micro& value);
