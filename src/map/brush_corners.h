#pragma once

// The solid a brush's planes enclose: its corners, and its outline seen
// from above.

#include <vector>

#include "map/vec3.h"

struct point2 {
    double x = 0;
    double y = 0;

    friend bool operator==(const point2&, const point2&) = default;
};

// The half-space n · p <= d: a brush is the set of points inside all of its
// faces' planes.
struct half_space {
    vec3d n;
    double d;
};

// The plane through three face points, its normal pointing out of the
// brush (as map faces list their points). Inline: every face of a map
// whose geometry is followed comes here.
inline half_space plane_from_points(const vec3d& p0, const vec3d& p1, const vec3d& p2)
{
    const vec3d n = cross({p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]}, {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]});
    return {n, dot(n, p0)};
}

// The convex hull of the points, counter-clockwise, without repeated or
// collinear points; fewer than three points when they enclose no area.
std::vector<point2> convex_hull(std::vector<point2> points);

// Whether every plane is square to an axis: `lo` and `hi` then hold the
// box between the innermost planes on each axis (infinite where a side is
// open).
bool square_box(const std::vector<half_space>& planes, vec3d& lo, vec3d& hi);
// Whether such a box encloses a volume, within the reach of map values.
bool solid_box(const vec3d& lo, const vec3d& hi);

// The corners of the solid the half-spaces enclose (a corner where more
// than three planes meet may appear more than once). Empty when they
// enclose no volume.
std::vector<vec3d> brush_corners(const std::vector<half_space>& planes);
