// Texture lock for brush primitives (brushDef and brushDef3 faces).
#include <cmath>

#include "text/map_syntax.h"
#include "texture/texture_fields.h"
#include "texture/texture_lock.h"

namespace {

using namespace texture_fields;

constexpr int matrix_digits = 8;
// Normal components this small count as 0, so near-axial faces project
// exactly as axial ones.
constexpr double tiny_component = 1e-6;

// The two projection axes of a face with normal n: S = (-sin RotZ, cos RotZ,
// 0), T = (-sin RotY cos RotZ, -sin RotY sin RotZ, -cos RotY), where
// RotY = -atan2(n_z, |n_xy|) and RotZ = atan2(n_y, n_x). The sines and
// cosines are taken as ratios of the components, which makes them exact
// (0 or ±1) at multiples of 90 degrees.
void projection_axes(vec3 n, vec3& s_axis, vec3& t_axis)
{
    const double unit = std::sqrt(dot(n, n));
    for (double& c : n) {
        if (unit > 0) c /= unit;
        if (std::fabs(c) < tiny_component) c = 0;
    }
    const double horizontal = std::hypot(n[0], n[1]);
    const double cos_z = horizontal == 0 ? 1 : n[0] / horizontal;
    const double sin_z = horizontal == 0 ? 0 : n[1] / horizontal;
    const double length = std::hypot(horizontal, n[2]);
    const double cos_y = length == 0 ? 1 : horizontal / length;
    const double sin_y = length == 0 ? 0 : -n[2] / length;
    s_axis = {-sin_z, cos_z, 0};
    t_axis = {-sin_y * cos_z, -sin_y * sin_z, -cos_y};
}

// Sets m02 and m12 so that every point keeps s = m00 x + m01 y + m02 and
// t = m10 x + m11 y + m12 once it has moved by `offsets`.
face_kind lock_matrix(const vec3& normal, const char* matrix, const char* end, const int_triple& offsets,
                      face_lock& lock)
{
    map_number rows[2][3];
    if (!scan_texture_matrix(matrix, end, rows)) return face_kind::kept;
    double m[2][2];
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            if (!field_value(rows[r][c], m[r][c])) return face_kind::kept;
    vec3 s_axis, t_axis;
    projection_axes(normal, s_axis, t_axis);
    const vec3 d{static_cast<double>(offsets.x), static_cast<double>(offsets.y), static_cast<double>(offsets.z)};
    const double dx = dot(d, s_axis), dy = dot(d, t_axis);
    if (shift_number(rows[0][2], m[0][0] * dx + m[0][1] * dy, matrix_digits, lock) &&
        shift_number(rows[1][2], m[1][0] * dx + m[1][1] * dy, matrix_digits, lock))
        return face_kind::locked;
    lock.edit_count = 0;
    return face_kind::kept;
}

} // namespace

face_kind lock_brush_primitive_texture(const char* begin, const char* end, const int_triple& offsets,
                                       face_lock& lock)
{
    lock.edit_count = 0;
    vec3 p[3];
    const char* cursor = scan_points(begin, end, p);
    if (!cursor) return face_kind::not_face;
    return lock_matrix(face_normal(p), cursor, end, offsets, lock);
}

face_kind lock_plane_primitive_texture(const char* begin, const char* end, const int_triple& offsets,
                                       face_lock& lock)
{
    lock.edit_count = 0;
    const char* open = skip_space(begin, end);
    map_number plane[4];
    const char* close = open < end && *open == '(' ? numbers_group(open, end, plane, 4) : nullptr;
    if (!close) return face_kind::not_face;
    vec3 normal;
    for (std::size_t i = 0; i < 3; ++i)
        if (!field_value(plane[i], normal[i])) return face_kind::kept;
    return lock_matrix(normal, close + 1, end, offsets, lock);
}
