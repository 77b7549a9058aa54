#include "texture_lock.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "decimal.h"
#include "line_text.h"
#include "number_groups.h"

namespace {

using vec3 = std::array<double, 3>;

constexpr int decimals = 6;
// Texture fields and new offsets are kept below this size, where a double
// still holds far more than the six digits after the point that are written.
constexpr double max_field = 1e8;

double dot(const vec3& a, const vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

vec3 cross(const vec3& a, const vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double value_of(const map_number& n)
{
    // strtod wants a terminated string; numbers short enough for the stack
    // buffer (all but freak ones) cost no allocation.
    char small[64];
    if (n.text.size() < sizeof small) {
        std::memcpy(small, n.text.data(), n.text.size());
        small[n.text.size()] = '\0';
        return std::strtod(small, nullptr);
    }
    return std::strtod(std::string(n.text).c_str(), nullptr);
}

// A field: a number standing alone, ended by white space, the line's end or `stop`.
const char* scan_field(const char* p, const char* end, map_number& n, char stop = ' ')
{
    p = skip_space(p, end);
    const char* after = scan_number(p, end, n);
    if (!after || (after < end && !is_space(*after) && *after != stop)) return nullptr;
    return after;
}

const char* scan_fields(const char* p, const char* end, map_number* numbers, int count, char stop = ' ')
{
    for (int i = 0; i < count && p; ++i) p = scan_field(p, end, numbers[i], stop);
    return p;
}

// "[ a b c d ]"
const char* scan_axis(const char* p, const char* end, map_number (&numbers)[4])
{
    p = skip_space(p, end);
    if (p == end || *p != '[') return nullptr;
    p = scan_fields(p + 1, end, numbers, 4, ']');
    if (!p) return nullptr;
    p = skip_space(p, end);
    return p < end && *p == ']' ? p + 1 : nullptr;
}

// A point group "( x y z )" at p, after optional white space.
const char* scan_point(const char* p, const char* end, vec3& point)
{
    p = skip_space(p, end);
    if (p == end || *p != '(') return nullptr;
    map_number numbers[3];
    const char* close = numbers_group(p, end, numbers, 3);
    if (!close) return nullptr;
    for (std::size_t i = 0; i < 3; ++i) point[i] = value_of(numbers[i]);
    return close + 1;
}

bool has_nonzero_digit(std::string_view digits)
{
    return digits.find_first_of("123456789") != std::string_view::npos;
}

// A texture field's value; false when a double cannot hold it well enough:
// beyond max_field (or beyond the double range), or a nonzero number that a
// double turns into 0.
bool field_value(const map_number& n, double& value)
{
    value = value_of(n);
    if (!(std::fabs(value) < max_field)) return false;
    return value != 0 || !(has_nonzero_digit(n.int_digits) || has_nonzero_digit(n.frac_digits));
}

// A scale of 0 counts as 1.
bool scale_value(const map_number& n, double& scale)
{
    if (!field_value(n, scale)) return false;
    if (scale == 0) scale = 1;
    return true;
}

// cos and sin of an angle in degrees, exact at multiples of 90.
void rotation(double degrees, double& c, double& s)
{
    const double turn = std::fmod(degrees, 360.0);
    const double quarter = turn / 90.0;
    if (quarter == std::floor(quarter)) {
        static constexpr double cosines[] = {1, 0, -1, 0};
        static constexpr double sines[] = {0, 1, 0, -1};
        const int q = (static_cast<int>(quarter) % 4 + 4) % 4;
        c = cosines[q];
        s = sines[q];
        return;
    }
    const double radians = turn * (3.14159265358979323846 / 180.0);
    c = std::cos(radians);
    s = std::sin(radians);
}

// The texture axes of a classic face: the world axis nearest its normal
// picks base axes, which the rotation turns within their plane.
void classic_axes(const vec3& p0, const vec3& p1, const vec3& p2, double degrees, vec3& u, vec3& v)
{
    const vec3 n = cross({p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]}, {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]});
    const double ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    std::size_t s_index, r_index;
    if (az >= ax && az >= ay) {
        u = {1, 0, 0}, v = {0, -1, 0}, s_index = 0, r_index = 1;
    } else if (ax >= ay) {
        u = {0, 1, 0}, v = {0, 0, -1}, s_index = 1, r_index = 2;
    } else {
        u = {1, 0, 0}, v = {0, 0, -1}, s_index = 0, r_index = 2;
    }
    double c, s;
    rotation(degrees, c, s);
    for (vec3* w : {&u, &v}) {
        const double ws = (*w)[s_index], wr = (*w)[r_index];
        (*w)[s_index] = c * ws - s * wr;
        (*w)[r_index] = s * ws + c * wr;
    }
}

// Six digits after the point, trailing zeros dropped, no "-0". Zero when
// the value does not fit the text.
std::size_t format_offset(double value, char* text, std::size_t capacity)
{
    const auto [end_of_number, error] = std::to_chars(text, text + capacity, value, std::chars_format::fixed, decimals);
    if (error != std::errc{}) return 0;
    char* end = end_of_number;
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
    if (end - text == 2 && text[0] == '-' && text[1] == '0') {
        text[0] = '0';
        --end;
    }
    return static_cast<std::size_t>(end - text);
}

// Adds an edit unless the new value writes the same as the old one. False
// when the offset is too large to write as the lock must.
bool edit_offset(const map_number& offset, double shift, face_lock& lock)
{
    texture_edit& e = lock.edits[lock.edit_count];
    double old_value = 0;
    if (!field_value(offset, old_value)) return false;
    const double new_value = old_value - shift;
    if (!(std::fabs(new_value) < max_field)) return false;
    char old_text[sizeof e.text];
    const std::size_t old_size = format_offset(old_value, old_text, sizeof old_text);
    e.size = format_offset(new_value, e.text, sizeof e.text);
    if (old_size == 0 || e.size == 0) return false;
    if (e.size == old_size && std::memcmp(e.text, old_text, old_size) == 0) return true;
    e.begin = offset.text.data();
    e.end = offset.text.data() + offset.text.size();
    ++lock.edit_count;
    return true;
}

face_kind edit_offsets(const map_number& u_offset, double u_shift, const map_number& v_offset, double v_shift,
                       face_lock& lock)
{
    if (edit_offset(u_offset, u_shift, lock) && edit_offset(v_offset, v_shift, lock)) return face_kind::locked;
    lock.edit_count = 0;
    return face_kind::kept;
}

} // namespace

face_kind lock_face_texture(const char* begin, const char* end, const int_triple& offsets, face_lock& lock)
{
    lock.edit_count = 0;
    vec3 p[3];
    const char* cursor = begin;
    for (vec3& point : p) {
        cursor = scan_point(cursor, end, point);
        if (!cursor) return face_kind::not_face;
    }
    const char* name = skip_space(cursor, end);
    const char* name_end = name;
    while (name_end < end && !is_space(*name_end)) ++name_end;
    if (name_end == name || *name == '(') return face_kind::kept;

    const vec3 t{static_cast<double>(offsets.x), static_cast<double>(offsets.y), static_cast<double>(offsets.z)};
    vec3 u, v;
    map_number u_axis[4], v_axis[4], classic[5], tail[3];
    const char* fields = skip_space(name_end, end);
    if (fields < end && *fields == '[') {
        const char* after = scan_axis(fields, end, u_axis);
        after = after ? scan_axis(after, end, v_axis) : nullptr;
        after = after ? scan_fields(after, end, tail, 3) : nullptr;
        if (!after) return face_kind::kept;
        double rotation = 0, u_scale = 1, v_scale = 1;
        bool usable = field_value(tail[0], rotation) && scale_value(tail[1], u_scale) && scale_value(tail[2], v_scale);
        for (std::size_t i = 0; i < 3; ++i) usable = usable && field_value(u_axis[i], u[i]) && field_value(v_axis[i], v[i]);
        if (!usable) return face_kind::kept;
        return edit_offsets(u_axis[3], dot(t, u) / u_scale, v_axis[3], dot(t, v) / v_scale, lock);
    }
    if (!scan_fields(fields, end, classic, 5)) return face_kind::kept;
    double rotation = 0, u_scale = 1, v_scale = 1;
    if (!field_value(classic[2], rotation) || !scale_value(classic[3], u_scale) || !scale_value(classic[4], v_scale))
        return face_kind::kept;
    classic_axes(p[0], p[1], p[2], rotation, u, v);
    return edit_offsets(classic[0], dot(t, u) / u_scale, classic[1], dot(t, v) / v_scale, lock);
}
