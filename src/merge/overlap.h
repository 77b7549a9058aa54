#pragma once

// Where two maps merged into one overlap: brushes and patches of one whose
// boxes share volume with boxes of the other (boxes that only touch do not).
// A sweep along x keeps only the boxes that span the current x, so maps of
// a hundred thousand brushes each take well under a second.

#include <cstdint>
#include <vector>

#include "map/geometry_bounds.h"
#include "map/map_geometry.h"

struct overlap {
    std::int64_t count = 0;        // pieces of the moved map that overlap the base map
    std::int64_t first_line = 0;   // of the first such piece, in the moved map
    std::int64_t first_base_line = 0; // of a base piece it overlaps
    geometry_bounds box;           // where they overlap: the bounds of every shared volume
    std::vector<bool> moved_overlapping; // per piece of each map
    std::vector<bool> base_overlapping;
};

// `moved`: the moved map's pieces where they land; `base`: the base map's.
overlap find_overlap(const std::vector<piece_box>& moved, const std::vector<piece_box>& base);
