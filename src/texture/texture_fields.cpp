/*
 * Reads texture fields as doubles and turns shifted values into edits. Both scale_value and
 * shift_number rely on field_value to refuse unusable numbers, while face points are read without
 * its size limit. An edit is written into the lock's next slot and counted only at the end, so
 * callers must leave a slot free even for a field that stays unchanged.
 */
#include "texture/texture_fields.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/platform.h"
#include "text/map_syntax.h"

namespace texture_fields {

namespace {

// Fields and new values stay below this size, where a double still holds
// far more than the digits after the point that are written.
constexpr double max_field = 1e8;

bool has_nonzero_digit(std::string_view digits)
{
    return digits.find_first_of("123456789") != std::string_view::npos;
}

} // namespace

bool field_value(const map_number& n, double& value)
{
    value = number_value(n);
    // Written as a negated test so that a NaN fails too.
    if (!(std::fabs(value) < max_field)) return false;
    // A zero result needs all-zero digits: 0.00 passes, a tiny number that came out as 0 does not.
    return value != 0 || !(has_nonzero_digit(n.int_digits) || has_nonzero_digit(n.frac_digits));
}

bool scale_value(const map_number& n, double& scale)
{
    if (!field_value(n, scale)) return false;
    if (scale == 0) scale = 1;
    return true;
}

const char* face_points(const parsed_line& line, const char* from, vec3d (&points)[3])
{
    int groups[3];
    const char* after = line.face_points(from, groups);
    if (!after) return nullptr;
    for (std::size_t i = 0; i < 3; ++i) {
        const map_number* numbers = line.numbers_of(line.groups[static_cast<std::size_t>(groups[i])]);
        for (std::size_t a = 0; a < 3; ++a) points[i][a] = number_value(numbers[a]);
    }
    return after;
}

bool shift_number(const map_number& number, double shift, int digits, face_lock& lock)
{
    texture_edit& e = lock.edits[lock.edit_count];
    double old_value = 0;
    if (!field_value(number, old_value)) return false;
    const double new_value = old_value - shift;
    if (!(std::fabs(new_value) < max_field)) return false;
    char old_text[sizeof e.text];
    // The old value is formatted the same way, so 1.50 with a shift of 0 compares equal and keeps
    // its own text.
    const std::size_t old_size = format_trimmed(old_value, digits, old_text, sizeof old_text);
    e.size = format_trimmed(new_value, digits, e.text, sizeof e.text);
    if (old_size == 0 || e.size == 0) return false;
    if (e.size == old_size && std::memcmp(e.text, old_text, old_size) == 0) return true;
    e.begin = number.text.data();
    e.end = number.text.data() + number.text.size();
    ++lock.edit_count;
    return true;
}

} // namespace texture_fields
