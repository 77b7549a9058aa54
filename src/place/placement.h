#pragma once

// The place layer (src/place/): placing a map by its geometry, and the
// plan picture that shows where it lands.

// Placing a map: the offset that centres it, and the limit its geometry
// must stay within.

#include <array>
#include <cstdint>
#include <string>

#include "map/geometry_bounds.h"
#include "map/map_geometry.h"
#include "text/int_triple.h"

// An offset on x, y and z that may not fit 32 bits.
using offset64 = std::array<std::int64_t, 3>;

// The offset that brings the centre of the bounds to the origin, a multiple
// of `grid` on each axis: for bounds lo..hi, -grid * floor((lo + hi) /
// (2 grid) + 1/2), computed exactly from the bounds' millionths. Zero for
// empty bounds. (A map reaching down to -2^31 on an axis may need 2^31, one
// beyond 32 bits.)
offset64 center_offsets(const geometry_bounds& b, std::int32_t grid);

// The centre of the bounds rounded to whole numbers (halves up); the origin
// for empty bounds.
int_triple rounded_centre(const geometry_bounds& b);

// The offset that puts bounds `in` against `base` on one side: on `axis`
// (0, 1, 2) at `side` (+1 or -1), `gap` units apart (at least, when the
// bounds are fractional); on the other horizontal axes their centres line
// up, to a multiple of `grid`; unless `axis` is z, their lowest z (to whole
// units). Both bounds must hold geometry.
offset64 beside_offsets(const geometry_bounds& in, const geometry_bounds& base, int axis, int side, std::int32_t gap,
                        std::int32_t grid);

// a + b, when every sum fits 32 bits.
bool add_offsets(const int_triple& a, const offset64& b, int_triple& sum);

// "(x, y, z)", as messages write an offset or a point.
std::string offset_text(const offset64& offset);
inline std::string triple_text(const int_triple& t) { return offset_text({t.x, t.y, t.z}); }

// "IN:LINE: brush 3 of entity 1 lies beyond the limit: z reaches 4200,
// outside -4096..4096; no file was changed". `whose` names the map when it
// is not the one moved ("the base map").
std::string limit_message(const std::string& input, const limit_breach& breach, std::int32_t limit,
                          const std::string& whose = "");
