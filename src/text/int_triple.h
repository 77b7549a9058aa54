#pragma once

#include <cstdint>

// Three signed 32-bit coordinates: a point, an offset or a corner of the bounds.
struct int_triple {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;

    // The coordinate on axis 0 (x), 1 (y) or 2 (z).
    std::int32_t at(int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
    std::int32_t& at(int axis) { return axis == 0 ? x : axis == 1 ? y : z; }

    friend bool operator==(const int_triple&, const int_triple&) = default;
};
