#pragma once

// The solid a brush's planes enclose: its corners, and its outline seen
// from above.

#include <algorithm>
#include <cmath>
#include <vector>

#include "map/vec3.h"

struct point2 {
    double x = 0;
    double y = 0;

    friend bool operator==(const point2&, const point2&) = default;
};

// Beyond this a corner or a box belongs to planes that enclose no finite
// solid.
inline constexpr double far_away = 1e10;

// The half-space n · p <= d: a brush is the set of points inside all of its
// faces' planes.
struct half_space {
    vec3d n;
    double d;
};

// A face given by three points, and the plane through them.
struct point_face {
    half_space plane;
    vec3d points[3];
};

inline const half_space& plane_of(const half_space& h) { return h; }
inline const half_space& plane_of(const point_face& f) { return f.plane; }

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
// open). `Faces`: half-spaces, or faces that have one.
template <typename Faces>
inline bool square_box(const Faces& faces, vec3d& lo, vec3d& hi)
{
    lo = {-INFINITY, -INFINITY, -INFINITY};
    hi = {INFINITY, INFINITY, INFINITY};
    for (const auto& face : faces) {
        const half_space& h = plane_of(face);
        int axis = -1;
        for (int a = 0; a < 3; ++a) {
            if (h.n[static_cast<std::size_t>(a)] == 0) continue;
            if (axis >= 0) return false;
            axis = a;
        }
        if (axis < 0) return false;
        const auto a = static_cast<std::size_t>(axis);
        // n x <= d: an upper bound for n > 0, a lower one for n < 0.
        const double bound = h.d / h.n[a];
        if (h.n[a] > 0) hi[a] = std::min(hi[a], bound);
        else lo[a] = std::max(lo[a], bound);
    }
    return true;
}
// Whether such a box encloses a volume, within the reach of map values.
inline bool solid_box(const vec3d& lo, const vec3d& hi)
{
    for (std::size_t a = 0; a < 3; ++a)
        if (!(lo[a] < hi[a]) || !(std::fabs(lo[a]) <= far_away && std::fabs(hi[a]) <= far_away)) return false;
    return true;
}

// The corners of the solid the half-spaces enclose (a corner where more
// than three planes meet may appear more than once). Empty when they
// enclose no volume.
std::vector<vec3d> brush_corners(const std::vector<half_space>& planes);
