#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "text/byte_buffer.h"
#include "text/decimal.h"
#include "text/int_triple.h"

// Working storage for exact plane arithmetic, reused from line to line.
struct plane_scratch {
    std::vector<std::uint32_t> value;
    std::vector<std::uint32_t> positive;
    std::vector<std::uint32_t> negative;
    std::string digits;
};

// For the plane a·x + b·y + c·z + d = 0 moved by the offsets t, appends
// d - (a·tx + b·ty + c·tz), computed exactly in decimal and written with as
// many digits after the point as the most precise of a, b, c and d has.
void write_moved_plane_distance(const map_number (&plane)[4], const int_triple& offsets, byte_buffer& out,
                                plane_scratch& scratch);
