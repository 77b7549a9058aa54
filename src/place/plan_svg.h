#pragma once

#include <optional>
#include <string>

#include "map/geometry_bounds.h"
#include "map/map_geometry.h"
#include "text/int_triple.h"

struct plan_view {
    const map_geometry& plan;
    const map_geometry* base = nullptr; // drawn in grey instead of the map before the move
    int_triple offsets;                 // the move applied
    geometry_bounds before;             // bounds of the geometry before and after (the base's, in a merge)
    geometry_bounds after;
    std::optional<std::int32_t> limit; // drawn as a square when given
};

// The plan picture: the map seen from above (x to the right, y up) before
// the move in grey and after it in colour, with the origin's axes, a grid,
// the limit and a legend. The same map and move always give the same bytes.
std::string plan_svg(const plan_view& view);
