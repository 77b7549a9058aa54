#pragma once

// A brush's solid decided exactly: its planes as integers, its corners as
// quotients of integers, and where it stands against an axis-aligned box.
// Floating point decides almost every brush with room to spare; these are
// for the ones that lie on or within a hair of a plane of the box, where
// rounding could tip the answer.

#include <cstddef>
#include <optional>
#include <vector>

#include "map/geometry_bounds.h"
#include "text/big_integer.h"

// The half-space n · p <= d, every member an integer.
struct exact_plane {
    big_integer n[3];
    big_integer d;
};

// The plane through three written points, its normal out of the brush (as
// map faces list their points); nothing where a number cannot be held.
std::optional<exact_plane> exact_plane_through(const map_number (&points)[3][3]);
// The plane "( a b c d )" (a x + b y + c z + d = 0, its normal out of the
// brush), standing relative to `origin` when `relative`.
std::optional<exact_plane> exact_plane_of(const map_number (&plane)[4], const micro_point& origin, bool relative);
// x_axis <= at (side 1) or x_axis >= at (side -1), `at` in millionths.
exact_plane box_side(std::size_t axis, int side, micro at);

// A corner: x / w, y / w, z / w with w > 0.
struct exact_corner {
    big_integer x[3];
    big_integer w;
};

// The corners of the solid the planes enclose (repeated where more than
// three planes meet).
std::vector<exact_corner> exact_corners(const std::vector<exact_plane>& planes);
// Whether the corners span a volume (not all in one plane).
bool spans_volume(const std::vector<exact_corner>& corners);
// Whether a corner lies strictly beyond the plane.
bool beyond(const exact_corner& c, const exact_plane& plane);

// Where a brush stands against a box.
enum class box_place {
    outside,  // nothing of its solid inside the box (touching it from outside included)
    inside,   // all of it inside (touching the box's faces from inside included)
    crossing, // some of its solid inside and some outside
};
// `planes`: the brush's; nothing when they enclose no volume.
std::optional<box_place> exact_place(const std::vector<exact_plane>& planes, const geometry_bounds& box);
