#include "map/exact_brush.h"

#include <algorithm>
#include <array>

namespace {

using triple = std::array<big_integer, 3>;

triple cross(const big_integer (&a)[3], const big_integer (&b)[3])
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

big_integer dot(const big_integer (&a)[3], const triple& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The numbers at the smallest of their exponents (at most 0), as integers.
template <std::size_t count>
std::optional<std::array<big_integer, count>> common_scale(const map_number* const (&numbers)[count], int& exponent)
{
    std::array<exact_decimal, count> values;
    exponent = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::optional<exact_decimal> v = exact_value(*numbers[i]);
        if (!v) return std::nullopt;
        exponent = std::min(exponent, v->exponent);
        values[i] = std::move(*v);
    }
    std::array<big_integer, count> scaled;
    for (std::size_t i = 0; i < count; ++i) scaled[i] = scaled_to(values[i], exponent);
    return scaled;
}

// Whether the homogeneous rows span `rank` dimensions, by elimination that
// never divides.
bool has_rank(std::vector<std::array<big_integer, 4>> rows, std::size_t rank)
{
    std::size_t found = 0;
    for (std::size_t col = 0; col < 4 && found < rank; ++col) {
        std::size_t pivot = found;
        while (pivot < rows.size() && rows[pivot][col].sign() == 0) ++pivot;
        if (pivot == rows.size()) continue;
        std::swap(rows[found], rows[pivot]);
        const std::array<big_integer, 4> p = rows[found];
        for (std::size_t r = found + 1; r < rows.size(); ++r) {
            if (rows[r][col].sign() == 0) continue;
            const big_integer factor = rows[r][col];
            for (std::size_t c = col; c < 4; ++c) rows[r][c] = rows[r][c] * p[col] - p[c] * factor;
        }
        ++found;
    }
    return found >= rank;
}

} // namespace

std::optional<exact_plane> exact_plane_through(const map_number (&points)[3][3])
{
    const map_number* numbers[9];
    for (std::size_t i = 0; i < 9; ++i) numbers[i] = &points[i / 3][i % 3];
    int exponent = 0;
    const auto q = common_scale(numbers, exponent);
    if (!q) return std::nullopt;
    // With the points q_i = p_i · 10^-e: n_q = (q0 - q1) × (q2 - q1) and
    // n_q · x <= n_q · q0 · 10^e, that is (n_q · 10^-e) · x <= n_q · q0.
    const big_integer a[3] = {(*q)[0] - (*q)[3], (*q)[1] - (*q)[4], (*q)[2] - (*q)[5]};
    const big_integer b[3] = {(*q)[6] - (*q)[3], (*q)[7] - (*q)[4], (*q)[8] - (*q)[5]};
    const triple n = cross(a, b);
    const big_integer p0[3] = {(*q)[0], (*q)[1], (*q)[2]};
    exact_plane plane;
    const big_integer scale = big_integer::power_of_ten(-exponent);
    for (std::size_t i = 0; i < 3; ++i) plane.n[i] = n[i] * scale;
    plane.d = dot(p0, n);
    return plane;
}

std::optional<exact_plane> exact_plane_of(const map_number (&written)[4], const micro_point& origin, bool relative)
{
    const map_number* numbers[4] = {&written[0], &written[1], &written[2], &written[3]};
    int exponent = 0;
    const auto v = common_scale(numbers, exponent);
    if (!v) return std::nullopt;
    // a x + b y + c z + d <= 0; relative: a (x - o) + ... + d <= 0, the
    // origin in millionths, so all of it times a million.
    exact_plane plane;
    const big_integer million = micro_per_unit;
    plane.d = -((*v)[3] * million);
    for (std::size_t i = 0; i < 3; ++i) {
        plane.n[i] = (*v)[i] * million;
        if (relative) plane.d = plane.d + (*v)[i] * big_integer{origin[i]};
    }
    return plane;
}

exact_plane box_side(std::size_t axis, int side, micro at)
{
    exact_plane plane{{0, 0, 0}, side * at};
    plane.n[axis] = side * micro_per_unit;
    return plane;
}

std::vector<exact_corner> exact_corners(const std::vector<exact_plane>& planes)
{
    std::vector<exact_corner> corners;
    const std::size_t n = planes.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const triple nij = cross(planes[i].n, planes[j].n);
            for (std::size_t k = j + 1; k < n; ++k) {
                // Cramer's rule: x = (d_i (n_j × n_k) + d_j (n_k × n_i) + d_k (n_i × n_j)) / det.
                const triple njk = cross(planes[j].n, planes[k].n);
                big_integer det = dot(planes[i].n, njk);
                if (det.sign() == 0) continue;
                const triple nki = cross(planes[k].n, planes[i].n);
                exact_corner c;
                for (std::size_t a = 0; a < 3; ++a)
                    c.x[a] = planes[i].d * njk[a] + planes[j].d * nki[a] + planes[k].d * nij[a];
                if (det.sign() < 0) {
                    det = -det;
                    for (big_integer& v : c.x) v = -v;
                }
                c.w = det;
                if (std::none_of(planes.begin(), planes.end(), [&](const exact_plane& p) { return beyond(c, p); }))
                    corners.push_back(std::move(c));
            }
        }
    }
    return corners;
}

bool beyond(const exact_corner& c, const exact_plane& plane)
{
    // n · (x / w) > d, w > 0.
    const big_integer along = plane.n[0] * c.x[0] + plane.n[1] * c.x[1] + plane.n[2] * c.x[2];
    return plane.d * c.w < along;
}

bool spans_volume(const std::vector<exact_corner>& corners)
{
    if (corners.size() < 4) return false;
    std::vector<std::array<big_integer, 4>> rows;
    for (const exact_corner& c : corners) rows.push_back({c.x[0], c.x[1], c.x[2], c.w});
    return has_rank(std::move(rows), 4);
}

namespace {

// A bound n x <= d on one axis, as the fraction d / n with n > 0 (and
// which side it keeps).
struct axis_bound {
    big_integer d, n;
};

bool below(const axis_bound& a, const axis_bound& b) { return a.d * b.n < b.d * a.n; }

axis_bound at_micro(micro at) { return {at, micro_per_unit}; }

// Most brushes are boxes square to the axes: their place from their bounds
// alone, without their corners (nothing when they enclose no volume).
// False when a plane is slanted.
bool square_place(const std::vector<exact_plane>& planes, const geometry_bounds& box, std::optional<box_place>& place)
{
    place.reset();
    std::optional<axis_bound> lo[3], hi[3];
    for (const exact_plane& p : planes) {
        std::size_t axis = 3;
        for (std::size_t a = 0; a < 3; ++a) {
            if (p.n[a].sign() == 0) continue;
            if (axis < 3) return false;
            axis = a;
        }
        if (axis == 3) {
            if (p.d.sign() < 0) return true; // 0 <= d fails: nothing
            continue;
        }
        // n x <= d: an upper bound for n > 0, a lower one (-n x >= -d) for n < 0.
        const bool upper = p.n[axis].sign() > 0;
        const axis_bound b = upper ? axis_bound{p.d, p.n[axis]} : axis_bound{-p.d, -p.n[axis]};
        std::optional<axis_bound>& slot = upper ? hi[axis] : lo[axis];
        if (!slot || (upper ? below(b, *slot) : below(*slot, b))) slot = b;
    }
    bool inside = true, overlaps = true;
    for (std::size_t a = 0; a < 3; ++a) {
        if (!lo[a] || !hi[a] || !below(*lo[a], *hi[a])) return true;
        const axis_bound bmin = at_micro(box.mins[a]), bmax = at_micro(box.maxs[a]);
        inside = inside && !below(*lo[a], bmin) && !below(bmax, *hi[a]);
        overlaps = overlaps && below(*lo[a], bmax) && below(bmin, *hi[a]);
    }
    place = inside ? box_place::inside : overlaps ? box_place::crossing : box_place::outside;
    return true;
}

} // namespace

std::optional<box_place> exact_place(const std::vector<exact_plane>& planes, const geometry_bounds& box)
{
    if (std::optional<box_place> place; square_place(planes, box, place)) return place;
    const std::vector<exact_corner> corners = exact_corners(planes);
    if (!spans_volume(corners)) return std::nullopt;
    std::vector<exact_plane> sides;
    for (std::size_t a = 0; a < 3; ++a) {
        sides.push_back(box_side(a, -1, box.mins[a]));
        sides.push_back(box_side(a, 1, box.maxs[a]));
    }
    const bool out = std::any_of(corners.begin(), corners.end(), [&](const exact_corner& c) {
        return std::any_of(sides.begin(), sides.end(), [&](const exact_plane& s) { return beyond(c, s); });
    });
    if (!out) return box_place::inside;
    std::vector<exact_plane> within = planes;
    within.insert(within.end(), sides.begin(), sides.end());
    return spans_volume(exact_corners(within)) ? box_place::crossing : box_place::outside;
}
