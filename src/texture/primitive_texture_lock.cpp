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
void projection_axes(vec3d n, vec3d& s_axis, vec3d& t_axis)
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

// Sets the matrix so that every point keeps s = m00 x + m01 y + m02 and
// t = m10 x + m11 y + m12, x and y its projections on the face's axes S and
// T, once it has moved to turn·p + offsets. Without a turn only m02 and m12
// change. With one, the new face (normal turn·n) has axes S' and T', and
// turn·S, turn·T lie in its plane: (x', y') = J (x, y) + (k·S', k·T'), J
// orthogonal, so the matrix's left part becomes M Jᵀ and its last column
// takes back the move.
face_kind lock_matrix(const vec3d& normal, const parsed_line& line, const char* matrix, const turn_matrix& turn,
                      const int_triple& offsets, face_lock& lock)
{
    const int group = line.group_at(matrix);
    if (group < 0 || !line.is_texture_matrix(group)) return face_kind::kept;
    map_number rows[2][3];
    const int first = line.first_child(group);
    const map_number* row_numbers[2] = {line.numbers_of(line.groups[static_cast<std::size_t>(first)]),
                                        line.numbers_of(line.groups[static_cast<std::size_t>(line.next_sibling(first))])};
    double m[2][3];
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            rows[r][c] = row_numbers[r][c];
            if (!field_value(rows[r][c], m[r][c])) return face_kind::kept;
        }
    vec3d s_axis, t_axis;
    projection_axes(normal, s_axis, t_axis);
    const vec3d d{static_cast<double>(offsets.x), static_cast<double>(offsets.y), static_cast<double>(offsets.z)};
    if (turn.identity()) {
        const double dx = dot(d, s_axis), dy = dot(d, t_axis);
        if (shift_number(rows[0][2], m[0][0] * dx + m[0][1] * dy, matrix_digits, lock) &&
            shift_number(rows[1][2], m[1][0] * dx + m[1][1] * dy, matrix_digits, lock))
            return face_kind::locked;
        lock.edit_count = 0;
        return face_kind::kept;
    }
    vec3d new_s, new_t;
    projection_axes(turn.apply(normal), new_s, new_t);
    const vec3d ms = turn.apply(s_axis), mt = turn.apply(t_axis);
    const double j[2][2] = {{dot(new_s, ms), dot(new_s, mt)}, {dot(new_t, ms), dot(new_t, mt)}};
    const double dx = dot(d, new_s), dy = dot(d, new_t);
    for (int r = 0; r < 2; ++r) {
        const double a = m[r][0] * j[0][0] + m[r][1] * j[0][1];
        const double b = m[r][0] * j[1][0] + m[r][1] * j[1][1];
        const double c = m[r][2] - (a * dx + b * dy);
        if (!shift_number(rows[r][0], m[r][0] - a, matrix_digits, lock) ||
            !shift_number(rows[r][1], m[r][1] - b, matrix_digits, lock) ||
            !shift_number(rows[r][2], m[r][2] - c, matrix_digits, lock)) {
            lock.edit_count = 0;
            return face_kind::kept;
        }
    }
    return face_kind::locked;
}

} // namespace

face_kind lock_brush_primitive_texture(const parsed_line& line, const char* from, const turn_matrix& turn,
                                       const int_triple& offsets, face_lock& lock)
{
    lock.edit_count = 0;
    vec3d p[3];
    const char* cursor = face_points(line, from, p);
    if (!cursor) return face_kind::not_face;
    // Under a mirror the face comes here wound the other way already: its
    // points give the opposite of the face's normal.
    vec3d normal = face_normal(p);
    if (turn.mirrors())
        for (double& c : normal) c = -c;
    return lock_matrix(normal, line, cursor, turn, offsets, lock);
}

face_kind lock_plane_primitive_texture(const parsed_line& line, const char* from, const turn_matrix& turn,
                                       const int_triple& offsets, face_lock& lock)
{
    lock.edit_count = 0;
    const int group = line.group_at(from);
    if (group < 0 || !line.holds(line.groups[static_cast<std::size_t>(group)], 4)) return face_kind::not_face;
    const line_group& g = line.groups[static_cast<std::size_t>(group)];
    const map_number* plane = line.numbers_of(g);
    vec3d normal;
    for (std::size_t i = 0; i < 3; ++i)
        if (!field_value(plane[i], normal[i])) return face_kind::kept;
    return lock_matrix(normal, line, g.after, turn, offsets, lock);
}
