#pragma once

// Placing a map: the offset that centres it, and the limit its points must
// stay within.

#include <cstdint>
#include <string>

#include "bounds.h"
#include "int_triple.h"
#include "map_pass.h"

// The offset that brings the centre of the bounds to the origin, a multiple
// of `grid` on each axis: for bounds lo..hi, -grid * floor((lo + hi) /
// (2 grid) + 1/2). Zero for bounds without points.
int_triple center_offsets(const bounds& b, std::int32_t grid);

// a + b, when every sum fits 32 bits.
bool add_offsets(const int_triple& a, const int_triple& b, int_triple& sum);

// "IN:LINE: a moved point lies beyond the limit: z is 4200, outside
// -4096..4096; no file was changed".
std::string limit_message(const std::string& input, const limit_breach& breach, std::int32_t limit);
