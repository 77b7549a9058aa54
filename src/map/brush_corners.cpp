#include "map/brush_corners.h"

#include <algorithm>
#include <cmath>

namespace {

// Corners closer than this (in map units) are the same corner.
constexpr double tolerance = 1e-3;
// Beyond 32 bits by far: no map coordinate lies there.

double turn(const point2& o, const point2& a, const point2& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The plane scaled to a unit normal, so that distances are in map units.
half_space normalised(const half_space& h)
{
    const double length = std::sqrt(dot(h.n, h.n));
    if (length == 0) return h;
    return {{h.n[0] / length, h.n[1] / length, h.n[2] / length}, h.d / length};
}

// Whether the corners span a solid: some four of them do not lie in one plane.
bool spans_volume(const std::vector<vec3d>& corners)
{
    if (corners.size() < 4) return false;
    const vec3d& a = corners[0];
    for (std::size_t i = 1; i < corners.size(); ++i) {
        for (std::size_t j = i + 1; j < corners.size(); ++j) {
            const vec3d n = cross({corners[i][0] - a[0], corners[i][1] - a[1], corners[i][2] - a[2]},
                                  {corners[j][0] - a[0], corners[j][1] - a[1], corners[j][2] - a[2]});
            const double length = std::sqrt(dot(n, n));
            if (length < tolerance) continue;
            for (const vec3d& c : corners)
                if (std::fabs(dot(n, {c[0] - a[0], c[1] - a[1], c[2] - a[2]})) / length > tolerance) return true;
            return false;
        }
    }
    return false;
}

} // namespace

std::vector<point2> convex_hull(std::vector<point2> points)
{
    std::sort(points.begin(), points.end(), [](const point2& a, const point2& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3) return points;
    // Andrew's monotone chain: the lower hull left to right, then the upper
    // hull back, each point kept only where the chain turns left.
    std::vector<point2> hull(2 * points.size());
    std::size_t k = 0;
    for (const point2& p : points) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

std::vector<vec3d> brush_corners(const std::vector<half_space>& given)
{
    // Most brushes are boxes square to the axes: their corners, exactly.
    if (vec3d lo, hi; square_box(given, lo, hi)) {
        std::vector<vec3d> box;
        if (!solid_box(lo, hi)) return box;
        for (int k = 0; k < 8; ++k) box.push_back({k & 1 ? hi[0] : lo[0], k & 2 ? hi[1] : lo[1], k & 4 ? hi[2] : lo[2]});
        return box;
    }
    std::vector<half_space> planes;
    for (const half_space& h : given) planes.push_back(normalised(h));
    std::vector<vec3d> corners;
    const std::size_t n = planes.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            for (std::size_t k = j + 1; k < n; ++k) {
                // The corner where three planes meet, by Cramer's rule.
                const vec3d njk = cross(planes[j].n, planes[k].n);
                const double det = dot(planes[i].n, njk);
                if (std::fabs(det) < 1e-9) continue;
                const vec3d nki = cross(planes[k].n, planes[i].n);
                const vec3d nij = cross(planes[i].n, planes[j].n);
                vec3d p;
                for (int a = 0; a < 3; ++a)
                    p[a] = (planes[i].d * njk[a] + planes[j].d * nki[a] + planes[k].d * nij[a]) / det;
                bool inside = true;
                for (const half_space& h : planes) inside = inside && dot(h.n, p) <= h.d + tolerance;
                if (!inside) continue;
                // A corner this far out belongs to planes that enclose no
                // finite solid.
                if (!(std::fabs(p[0]) <= far_away && std::fabs(p[1]) <= far_away && std::fabs(p[2]) <= far_away))
                    return {};
                corners.push_back(p);
            }
        }
    }
    if (!spans_volume(corners)) return {};
    return corners;
}
