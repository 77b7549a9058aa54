#include "texture/texture_lock.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "text/map_syntax.h"
#include "texture/texture_fields.h"

namespace {

using namespace texture_fields;

constexpr int offset_digits = 6;
constexpr double margin = 0.0001;

// cos and sin of an angle in degrees, exact at multiples of 90.
void rotation_of(double degrees, double& c, double& s)
{
    if (quarter_turn(degrees, c, s)) return;
    const double turn = std::fmod(degrees, 360.0);
    const double radians = turn * (pi / 180.0);
    c = std::cos(radians);
    s = std::sin(radians);
}

// Which base axes a classic face projects on: 0 floor and ceiling, 1 walls
// facing along x, 2 walls facing along y.
int base_axes(const vec3d& n, axis_rule rule)
{
    const double ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    if (rule == axis_rule::largest) return az >= ax && az >= ay ? 0 : ax >= ay ? 1 : 2;
    const double length = std::sqrt(dot(n, n));
    const double tried[6] = {n[2], -n[2], n[0], -n[0], n[1], -n[1]};
    int best_axis = 0;
    double best = 0;
    for (int i = 0; i < 6; ++i) {
        const double d = tried[i] / length;
        if (d > best + margin) best = d, best_axis = i / 2;
    }
    return best_axis;
}

// The unrotated texture axes of a classic face on base `base` (see
// base_axes), and the two coordinates the rotation turns.
void base_vectors(int base, vec3d& u, vec3d& v, std::size_t& s_index, std::size_t& r_index)
{
    switch (base) {
    case 0: u = {1, 0, 0}, v = {0, -1, 0}, s_index = 0, r_index = 1; break;
    case 1: u = {0, 1, 0}, v = {0, 0, -1}, s_index = 1, r_index = 2; break;
    default: u = {1, 0, 0}, v = {0, 0, -1}, s_index = 0, r_index = 2; break;
    }
}

// The texture axes of a classic face: its normal picks base axes, which the
// rotation turns within their plane.
void classic_axes(const vec3d (&p)[3], double degrees, axis_rule rule, vec3d& u, vec3d& v)
{
    std::size_t s_index, r_index;
    base_vectors(base_axes(face_normal(p), rule), u, v, s_index, r_index);
    double c, s;
    rotation_of(degrees, c, s);
    for (vec3d* w : {&u, &v}) {
        const double ws = (*w)[s_index], wr = (*w)[r_index];
        (*w)[s_index] = c * ws - s * wr;
        (*w)[r_index] = s * ws + c * wr;
    }
}

// An edit that puts in the place of `at` the number `n`, its sign flipped
// when `negate` (a zero keeps its text), kept apart from a number it would
// touch. False when the text does not fit an edit.
// An edit that puts `text` in the place of `at`, unless it is what stands
// there already. False when the text does not fit an edit.
bool replace_field(const map_number& at, std::string_view text, face_lock& lock)
{
    texture_edit& e = lock.edits[lock.edit_count];
    if (text.size() >= sizeof e.text) return false;
    if (text == at.text) return true;
    std::memcpy(e.text, text.data(), text.size());
    e.size = text.size();
    e.begin = at.text.data();
    e.end = e.begin + at.text.size();
    ++lock.edit_count;
    return true;
}

bool turned_edit(const map_number& at, const map_number& n, bool negate, face_lock& lock)
{
    const signed_text turned = flipped_text(n, negate);
    const bool space = needs_space_before(turned, at.text.data()[-1]);
    char text[sizeof texture_edit{}.text];
    const std::size_t size = turned.text.size() + (turned.sign ? 1 : 0) + (space ? 1 : 0);
    if (size >= sizeof text) return false;
    std::size_t k = 0;
    if (space) text[k++] = ' ';
    if (turned.sign) text[k++] = turned.sign;
    std::memcpy(text + k, turned.text.data(), turned.text.size());
    return replace_field(at, std::string_view(text, size), lock);
}

// How many digits after the point recomputed fields get: as many as the
// most precise of the face's fields, and never fewer than offset_digits.
int field_digits(const map_number* fields, int count)
{
    constexpr int most = 10; // what a double holds after the point of a field below max_field
    std::size_t digits = offset_digits;
    for (int i = 0; i < count; ++i) {
        digit_run integer, fraction;
        plain_form(fields[i], integer, fraction);
        digits = std::max(digits, fraction.size());
    }
    return static_cast<int>(std::min<std::size_t>(digits, most));
}

// The new rotation of a turned face: the old one (its text), negated or not,
// plus quarter turns where it is that, written exactly; else its value
// with `digits` after the point.
bool rotation_edit(const map_number& field, double rotation, double turned, int digits, face_lock& lock)
{
    byte_buffer text;
    if (!write_quarter_turned(field, rotation, turned, text))
        return shift_number(field, rotation - turned, digits, lock);
    return replace_field(field, text.view(), lock);
}

// An axis "[ x y z offset ]" turned: its numbers trade places as the turn
// says, and `axis` gets the turned values.
bool turn_axis(const turn_matrix& turn, const map_number (&numbers)[4], vec3d& axis, face_lock& lock)
{
    const vec3d before = axis;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto from = static_cast<std::size_t>(turn.from[i]);
        axis[i] = turn.sign[i] * before[from];
        if (!turned_edit(numbers[i], numbers[from], turn.sign[i] < 0, lock)) return false;
    }
    return true;
}

// Where a scale, as written, becomes `scale`: its text kept (negated) when
// only its sign changes, else its new value written.
bool scale_edit(const map_number& field, double old_scale, double scale, int digits, face_lock& lock)
{
    double written = 0;
    field_value(field, written);
    // A 0 stood for 1: it gets the value written out.
    const bool sign_only = std::fabs(std::fabs(scale) - std::fabs(old_scale)) <= 1e-9 * std::fabs(old_scale);
    if (sign_only && written != 0) return (scale < 0) == (old_scale < 0) || turned_edit(field, field, true, lock);
    return shift_number(field, written - scale, digits, lock);
}

// A classic face whose turned normal picks base axes the turn did not take
// the old ones to (its largest components tie): the texture fields are
// solved for. The face's texture coordinates are an affine function of the
// turned points projected on the new base; the classic fields can say it
// when its two rows stand square to each other (a rotation and two
// scales), which they do unless the tie leans into the third axis (a
// shear): that face is kept.
face_kind lock_tied_classic(const vec3d (&p)[3], const map_number (&fields)[5], double rotation, double u_scale,
                            double v_scale, axis_rule rule, const turn_matrix& m, const vec3d& t, face_lock& lock)
{
    vec3d u, v;
    classic_axes(p, rotation, rule, u, v);
    double xoff = 0, yoff = 0;
    field_value(fields[0], xoff);
    field_value(fields[1], yoff);
    vec3d q[3];
    for (std::size_t i = 0; i < 3; ++i) {
        q[i] = m.apply(p[i]);
        for (std::size_t k = 0; k < 3; ++k) q[i][k] += t[k];
    }
    vec3d u0, v0;
    std::size_t si, ri;
    base_vectors(base_axes(face_normal(q), rule), u0, v0, si, ri);
    // s = r·(a, b) + offset for a point projected to (a, b) on the new base.
    const double da1 = q[1][si] - q[0][si], db1 = q[1][ri] - q[0][ri];
    const double da2 = q[2][si] - q[0][si], db2 = q[2][ri] - q[0][ri];
    const double det = da1 * db2 - da2 * db1;
    if (std::fabs(det) < 1e-9) return face_kind::kept;
    double r[2][2], offset[2];
    for (int row = 0; row < 2; ++row) {
        const vec3d& axis = row == 0 ? u : v;
        const double scale = row == 0 ? u_scale : v_scale;
        const double ds1 = (dot(p[1], axis) - dot(p[0], axis)) / scale, ds2 = (dot(p[2], axis) - dot(p[0], axis)) / scale;
        r[row][0] = (ds1 * db2 - ds2 * db1) / det;
        r[row][1] = (da1 * ds2 - da2 * ds1) / det;
        offset[row] = dot(p[0], axis) / scale + (row == 0 ? xoff : yoff) - r[row][0] * q[0][si] - r[row][1] * q[0][ri];
    }
    // Rows (c, s) / xscale and (s, -c) / yscale: square to each other.
    const double n0 = std::hypot(r[0][0], r[0][1]), n1 = std::hypot(r[1][0], r[1][1]);
    if (n0 == 0 || n1 == 0 || std::fabs(r[0][0] * r[1][0] + r[0][1] * r[1][1]) > 1e-9 * n0 * n1)
        return face_kind::kept;
    const double new_u_scale = (u_scale < 0 ? -1 : 1) / n0;
    double degrees = std::atan2(r[0][1] * new_u_scale, r[0][0] * new_u_scale) * 180.0 / pi;
    if (degrees < 0) degrees += 360;
    double c, s;
    rotation_of(degrees, c, s);
    const double new_v_scale = 1 / (r[1][0] * s - r[1][1] * c);
    const int digits = field_digits(fields, 5);
    const int before = lock.edit_count;
    if (!shift_number(fields[0], xoff - offset[0], digits, lock) ||
        !shift_number(fields[1], yoff - offset[1], digits, lock) ||
        !rotation_edit(fields[2], rotation, degrees, digits, lock) ||
        !scale_edit(fields[3], u_scale, new_u_scale, digits, lock) ||
        !scale_edit(fields[4], v_scale, new_v_scale, digits, lock)) {
        lock.edit_count = before;
        return face_kind::kept;
    }
    return face_kind::locked;
}

// A classic face turned. Its texture vectors u / xscale and v / yscale must
// become M·u / xscale and M·v / yscale: they lie in the plane of the new
// face's base axes when the turn takes the old base axis to the new one
// (false where the normal's largest components tie and the rule picks
// another). The rotation that takes the new base's first axis to M·u, and a
// y scale negated when the new base's axes are wound the other way, give
// them back; the offsets take back the move.
face_kind lock_turned_classic(const vec3d (&p)[3], const map_number (&fields)[5], double rotation, double u_scale,
                              double v_scale, axis_rule rule, const turn_matrix& m, const vec3d& t, face_lock& lock)
{
    const vec3d n = face_normal(p);
    const int base = base_axes(n, rule), new_base = base_axes(m.apply(n), rule);
    // The axis each base stands square to: z, x, y.
    constexpr int square_to[3] = {2, 0, 1};
    int moved_axis = 0;
    while (m.from[static_cast<std::size_t>(moved_axis)] != square_to[base]) ++moved_axis;
    if (square_to[new_base] != moved_axis) return lock_tied_classic(p, fields, rotation, u_scale, v_scale, rule, m, t, lock);

    vec3d u, v;
    classic_axes(p, rotation, rule, u, v);
    const vec3d mu = m.apply(u), mv = m.apply(v);
    vec3d u0, v0;
    std::size_t si, ri;
    base_vectors(new_base, u0, v0, si, ri);
    const double new_rotation =
            std::atan2(u0[si] * mu[ri] - u0[ri] * mu[si], u0[si] * mu[si] + u0[ri] * mu[ri]) * 180.0 / pi;
    // Where the new rotation takes v0: M·v, or its opposite.
    double c, s;
    vec3d rv = v0;
    const double wrapped = new_rotation < 0 ? new_rotation + 360 : new_rotation;
    rotation_of(wrapped, c, s);
    rv[si] = c * v0[si] - s * v0[ri];
    rv[ri] = s * v0[si] + c * v0[ri];
    const bool flip_v = dot(rv, mv) < 0;

    const int digits = field_digits(fields, 5);
    const int before = lock.edit_count;
    // Edits in the order of the fields.
    if (!shift_number(fields[0], dot(t, mu) / u_scale, digits, lock) ||
        !shift_number(fields[1], dot(t, mv) / v_scale, digits, lock) ||
        !rotation_edit(fields[2], rotation, wrapped, digits, lock) ||
        (flip_v && !scale_edit(fields[4], v_scale, -v_scale, digits, lock))) {
        lock.edit_count = before;
        return face_kind::kept;
    }
    return face_kind::locked;
}

face_kind edit_offsets(const map_number& u_offset, double u_shift, const map_number& v_offset, double v_shift,
                       face_lock& lock)
{
    if (shift_number(u_offset, u_shift, offset_digits, lock) && shift_number(v_offset, v_shift, offset_digits, lock))
        return face_kind::locked;
    lock.edit_count = 0;
    return face_kind::kept;
}

} // namespace

face_kind lock_face_texture(const parsed_line& line, const char* from, const turn_matrix& turn,
                            const int_triple& offsets, axis_rule rule, face_lock& lock)
{
    vec3d p[3];
    const char* cursor = face_points(line, from, p);
    if (!cursor) {
        lock.edit_count = 0;
        return face_kind::not_face;
    }
    return lock_face_fields(p, cursor, line.end, turn, offsets, rule, lock);
}

face_kind lock_face_fields(const vec3d (&p)[3], const char* cursor, const char* end, const turn_matrix& turn,
                           const int_triple& offsets, axis_rule rule, face_lock& lock)
{
    lock.edit_count = 0;
    face_fields f;
    if (!read_face_fields(cursor, end, f)) return face_kind::kept;

    const vec3d t{static_cast<double>(offsets.x), static_cast<double>(offsets.y), static_cast<double>(offsets.z)};
    vec3d u, v;
    if (f.axis_form) {
        map_number(&u_axis)[4] = f.u_axis;
        map_number(&v_axis)[4] = f.v_axis;
        double rotation = 0, u_scale = 1, v_scale = 1;
        bool usable = field_value(f.values[0], rotation) && scale_value(f.values[1], u_scale) &&
                      scale_value(f.values[2], v_scale);
        for (std::size_t i = 0; i < 3; ++i) usable = usable && field_value(u_axis[i], u[i]) && field_value(v_axis[i], v[i]);
        if (!usable) return face_kind::kept;
        if (turn.identity()) return edit_offsets(u_axis[3], dot(t, u) / u_scale, v_axis[3], dot(t, v) / v_scale, lock);
        // s = (p · u) / scale + offset: with p -> M p + t, the axis turns to
        // M u and the offset takes back what t adds.
        const int before = lock.edit_count;
        if (!turn_axis(turn, u_axis, u, lock) ||
            !shift_number(u_axis[3], dot(t, u) / u_scale, offset_digits, lock) || !turn_axis(turn, v_axis, v, lock) ||
            !shift_number(v_axis[3], dot(t, v) / v_scale, offset_digits, lock)) {
            lock.edit_count = before;
            return face_kind::kept;
        }
        return face_kind::locked;
    }
    const map_number(&classic)[5] = f.values;
    double rotation = 0, u_scale = 1, v_scale = 1;
    if (!field_value(classic[2], rotation) || !scale_value(classic[3], u_scale) || !scale_value(classic[4], v_scale))
        return face_kind::kept;
    if (!turn.identity()) return lock_turned_classic(p, classic, rotation, u_scale, v_scale, rule, turn, t, lock);
    classic_axes(p, rotation, rule, u, v);
    return edit_offsets(classic[0], dot(t, u) / u_scale, classic[1], dot(t, v) / v_scale, lock);
}
