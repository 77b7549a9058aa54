#include "rewrite/direction_keys.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "map/vec3.h"
#include "text/map_syntax.h"

namespace {

using matrix = std::array<vec3d, 3>; // rows

constexpr double closeness = 1e-6; // a result this close to a whole number of degrees is one

double radians(double degrees) { return degrees * pi / 180; }
double degrees(double radians) { return radians * 180 / pi; }

// Cosine and sine, exact at whole quarter turns (where the double ones are not).
double exact_cos(double deg)
{
    double c, s;
    if (quarter_turn(deg, c, s)) return c;
    return std::cos(radians(deg));
}
double exact_sin(double deg) { return exact_cos(deg - 90); }

// The orientation of pitch (down), yaw and roll, as the Quake family turns
// a model: yaw about z, then pitch, then roll. Columns: forward, left, up.
matrix orientation(double pitch, double yaw, double roll)
{
    const double cp = exact_cos(pitch), sp = exact_sin(pitch), cy = exact_cos(yaw), sy = exact_sin(yaw),
                 cr = exact_cos(roll), sr = exact_sin(roll);
    return {{{cp * cy, sr * sp * cy - cr * sy, cr * sp * cy + sr * sy},
             {cp * sy, sr * sp * sy + cr * cy, cr * sp * sy - sr * cy},
             {-sp, sr * cp, cr * cp}}};
}

// Pitch (down), yaw and roll of an orientation.
vec3d angles_of(const matrix& r)
{
    const double f_z = std::fmax(-1.0, std::fmin(1.0, r[2][0]));
    const double pitch = degrees(-std::asin(f_z));
    if (std::fabs(f_z) > 1 - 1e-12) // looking straight up or down: no roll of its own
        return {pitch, degrees(std::atan2(-r[0][1], r[1][1])), 0};
    return {pitch, degrees(std::atan2(r[1][0], r[0][0])), degrees(std::atan2(r[2][1], r[2][2]))};
}

// turn·r, and for a mirror also r's own left axis flipped, so that the
// result is still an orientation (a model cannot be mirrored) facing and
// standing where the mirror takes its forward and up.
matrix turned_orientation(const turn_matrix& m, const matrix& r)
{
    matrix t{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) t[i][j] = m.sign[i] * r[static_cast<std::size_t>(m.from[i])][j];
    if (m.mirrors())
        for (std::size_t i = 0; i < 3; ++i) t[i][1] = -t[i][1];
    return t;
}

// A whole number when within closeness of one, else up to six decimals;
// never "-0".
std::string degrees_text(double value)
{
    const double rounded = std::round(value);
    if (std::fabs(value - rounded) < closeness) return trimmed_text(rounded, 0);
    return trimmed_text(value, 6);
}

// Degrees in [0, 360).
double around(double deg)
{
    double a = std::fmod(deg, 360);
    if (a < 0) a += 360;
    return std::fabs(a - 360) < closeness ? 0 : a;
}

// A yaw, -1 (up) or -2 (down) turned; false when the result is none of them.
bool turn_yaw(const turn_matrix& m, double yaw, double& result)
{
    vec3d d = yaw == -1 ? vec3d{0, 0, 1} : yaw == -2 ? vec3d{0, 0, -1} : vec3d{exact_cos(yaw), exact_sin(yaw), 0};
    const vec3d t = m.apply(d);
    if (std::fabs(t[2]) > 1 - 1e-12) {
        result = t[2] > 0 ? -1 : -2;
        return true;
    }
    if (std::fabs(t[2]) > 1e-12) return false; // a pitch: the key cannot say it
    result = around(degrees(std::atan2(t[1], t[0])));
    return true;
}

// The value's numbers, exactly `count` of them and nothing else: as
// written, and their values.
bool numbers_of(std::string_view value, map_number* written, double* numbers, int count)
{
    const char* end = value.data() + value.size();
    const char* after = scan_numbers(value.data(), end, written, count);
    if (after != end) return false;
    for (int i = 0; i < count; ++i) numbers[i] = number_value(written[i]);
    return true;
}

// A turned angle's text. A quarter turn or a mirror mostly gives each angle
// back as one of the input's, perhaps negated, plus whole quarter turns:
// that sum is written exactly, in decimal (an angle left as it was keeps its
// text). Any other result is written as degrees_text writes it. `slot` is
// the input that stood where the result goes, which is tried first.
std::string angle_text(double result, const map_number* inputs, const double* values, int count, int slot)
{
    byte_buffer text;
    for (int i = 0; i < count; ++i) {
        const int j = (slot + i) % count;
        if (write_quarter_turned(inputs[j], values[j], result, text)) return std::string(text.view());
    }
    return degrees_text(result);
}

enum class key_form { none, unchanged, yaw, pitch_yaw_roll, yaw_pitch_roll, matrix, vector, extents, spawnflags };

key_form form_of(std::string_view key, const entity_facts& e)
{
    if (key == "angle") return e.light && e.cone ? key_form::unchanged : key_form::yaw;
    if (key == "movedir") return key_form::yaw;
    if (key == "angles") return key_form::pitch_yaw_roll;
    if (key == "mangle") return e.light ? key_form::yaw_pitch_roll : key_form::pitch_yaw_roll;
    if (key == "_sunlight_mangle" || key == "_sun_mangle" || key == "_project_mangle") return key_form::yaw_pitch_roll;
    if (key == "rotation" || key == "light_rotation") return key_form::matrix;
    if (key == "light_center" && e.parallel) return key_form::vector;
    if (key == "light_target" || key == "light_up" || key == "light_right" || key == "light_start" ||
        key == "light_end" || key == "light_center")
        return e.axis_key ? key_form::unchanged : key_form::vector;
    if (key == "light_radius") return e.axis_key ? key_form::unchanged : key_form::extents;
    if (key == "spawnflags") return key_form::spawnflags;
    return key_form::none;
}

// The numbers of a value as written, exactly `count` of them.
bool written_numbers(std::string_view value, map_number* numbers, int count)
{
    const char* end = value.data() + value.size();
    return scan_numbers(value.data(), end, numbers, count) == end;
}

// Vectors of three numbers each, turned (or, as extents, only reordered),
// written as numbers of the input: exact. `negated_vector`, when not -1, is
// also negated.
std::string turned_vectors(const map_number* n, int vectors, const turn_matrix& m, bool extents,
                           int negated_vector = -1)
{
    std::string text;
    for (int v = 0; v < vectors; ++v)
        for (std::size_t i = 0; i < 3; ++i) {
            if (!text.empty()) text += ' ';
            const bool negate = (!extents && m.sign[i] < 0) != (v == negated_vector);
            const signed_text turned = flipped_text(n[3 * v + m.from[i]], negate);
            if (turned.sign) text += turned.sign;
            text += turned.text;
        }
    return text;
}

// The axis bits of the spinning and bobbing movers: x, then y; z has none.
bool axis_bits(std::string_view classname, long long& x_bit, long long& y_bit)
{
    if (classname == "func_rotating") x_bit = 4, y_bit = 8;
    else if (classname == "func_door_rotating") x_bit = 64, y_bit = 128;
    else if (classname == "func_bobbing") x_bit = 1, y_bit = 2;
    else return false;
    return true;
}

// Where a turn takes the axis given by a mover's flags: the bits of that
// axis, with the flags' other bits. False when the flags name both axes.
bool turned_axis_flags(long long flags, long long x_bit, long long y_bit, const turn_matrix& turn, long long& turned)
{
    if ((flags & x_bit) && (flags & y_bit)) return false; // no flag can say which axis
    const int axis = flags & x_bit ? 0 : flags & y_bit ? 1 : 2;
    int turned_axis = 0;
    while (turn.from[static_cast<std::size_t>(turned_axis)] != axis) ++turned_axis;
    const long long bits[3] = {x_bit, y_bit, 0};
    turned = (flags & ~(x_bit | y_bit)) | bits[turned_axis];
    return true;
}

// A spinning or bobbing mover without "spawnflags" goes about z; when the
// turn takes z elsewhere, the key that says so is added after its
// classname line, indented as that line is.
direction_result add_axis_flags(std::string_view line, std::string_view eol, const turn_matrix& turn,
                                const entity_facts* known, byte_buffer& out)
{
    long long x_bit = 0, y_bit = 0, flags = 0;
    if (!known || known->spawnflags || !axis_bits(known->classname, x_bit, y_bit) ||
        !turned_axis_flags(0, x_bit, y_bit, turn, flags) || flags == 0)
        return direction_result::unchanged;
    out.append(line);
    out.append(eol.empty() ? std::string_view("\n") : eol);
    out.append(line.substr(0, static_cast<std::size_t>(skip_space(line.data(), line.data() + line.size()) - line.data())));
    out.append("\"spawnflags\" \"" + std::to_string(flags) + "\"");
    return direction_result::turned;
}

// Whether an entity reads "angle" -1 and -2 as up and down: the movers and
// the triggers that push.
bool reads_up_and_down(std::string_view classname)
{
    return classname.starts_with("func_") || classname.starts_with("trigger_");
}

// Whether what a key means depends on the entity it stands in.
bool depends_on_entity(std::string_view key)
{
    return key == "angle" || key == "mangle" || key == "spawnflags" || (key.starts_with("light_") && key != "light_rotation");
}

// Spawnflags whose axis bits follow the turn; `turned` when `value` holds them.
direction_result turned_flags(std::string_view text, const entity_facts& entity, const turn_matrix& turn,
                              std::string& value)
{
    long long x_bit = 0, y_bit = 0;
    if (!axis_bits(entity.classname, x_bit, y_bit)) return direction_result::unchanged;
    map_number n[1];
    if (!written_numbers(text, n, 1) || !n[0].frac_digits.empty() || n[0].has_exponent ||
        n[0].int_digits.size() > 9)
        return direction_result::kept;
    long long turned = 0;
    if (!turned_axis_flags(static_cast<long long>(number_value(n[0])), x_bit, y_bit, turn, turned))
        return direction_result::kept;
    value = std::to_string(turned);
    return direction_result::turned;
}

// Three angles turned, into `value`; false when they are not three numbers.
// Lights give yaw first and pitch upward; everything else pitch (down) first.
bool turned_angles(std::string_view text, bool light, const turn_matrix& turn, std::string& value)
{
    map_number n[3];
    double v[3];
    if (!numbers_of(text, n, v, 3)) return false;
    const double pitch = light ? -v[1] : v[0], yaw = light ? v[0] : v[1];
    const vec3d a = angles_of(turned_orientation(turn, orientation(pitch, yaw, v[2])));
    const double new_pitch = light ? -a[0] : a[0];
    // Roll in (-180, 180]: a half turn is 180, never -180.
    const double roll = a[2] <= -180 + closeness ? 180 : a[2];
    const int pitch_slot = light ? 1 : 0, yaw_slot = light ? 0 : 1;
    const std::string yaw_text = angle_text(around(a[1]), n, v, 3, yaw_slot),
                      pitch_text = angle_text(new_pitch, n, v, 3, pitch_slot), roll_text = angle_text(roll, n, v, 3, 2);
    value = light ? yaw_text + " " + pitch_text + " " + roll_text : pitch_text + " " + yaw_text + " " + roll_text;
    return true;
}

} // namespace

direction_result turn_direction_key(std::string_view line, std::string_view eol, const turn_matrix& turn,
                                    const entity_facts* known, byte_buffer& out)
{
    const std::optional<key_value_line> pair = read_key_value(line);
    if (!pair) return direction_result::not_a_direction;
    const key_value_line& kv = *pair;
    if (kv.key == "classname") return add_axis_flags(line, eol, turn, known, out);
    const std::size_t value_begin = static_cast<std::size_t>(kv.value.data() - line.data());
    if (!known && depends_on_entity(kv.key)) return direction_result::unread;
    const entity_facts entity = known ? *known : entity_facts{};
    const key_form form = form_of(kv.key, entity);
    if (form == key_form::none) return direction_result::not_a_direction;
    if (form == key_form::unchanged) return direction_result::unchanged;
    std::string value;
    if (form == key_form::matrix || form == key_form::vector || form == key_form::extents) {
        map_number n[9];
        const int vectors = form == key_form::matrix ? 3 : 1;
        if (!written_numbers(kv.value, n, 3 * vectors)) return direction_result::kept;
        // A matrix's rows are the model's forward, left and up axes. No
        // rotation mirrors: under a mirror the left axis turns the other way,
        // so that the model keeps its handedness and faces the mirrored way.
        const int negated_row = form == key_form::matrix && turn.mirrors() ? 1 : -1;
        value = turned_vectors(n, vectors, turn, form == key_form::extents, negated_row);
    } else if (form == key_form::spawnflags) {
        if (const direction_result r = turned_flags(kv.value, entity, turn, value); r != direction_result::turned)
            return r;
    } else if (form == key_form::yaw) {
        map_number n[1];
        double yaw = 0, turned = 0;
        if (!numbers_of(kv.value, n, &yaw, 1) || !turn_yaw(turn, yaw, turned)) return direction_result::kept;
        // -1 and -2 say up and down to movers alone; anything else reads them as yaws.
        if ((turned == -1 || turned == -2) && yaw != -1 && yaw != -2 && kv.key == "angle" &&
            !reads_up_and_down(entity.classname))
            return direction_result::upright;
        value = angle_text(turned, n, &yaw, 1, 0);
    } else if (!turned_angles(kv.value, form == key_form::yaw_pitch_roll, turn, value)) {
        return direction_result::kept;
    }
    out.append(line.substr(0, value_begin));
    out.append(value);
    out.append(line.substr(value_begin + kv.value.size()));
    return direction_result::turned;
}

bool holds_a_direction_key(const char* begin, const char* end)
{
    const char* first = skip_space(begin, end);
    const std::string_view line(first, static_cast<std::size_t>(end - first));
    if (line.size() < 3 || line[0] != '"') return false;
    // Keys by their first letter, so that most lines compare with none or two.
    switch (line[1]) {
    case 'a': return line.starts_with("\"angle\"") || line.starts_with("\"angles\"");
    case 'm': return line.starts_with("\"mangle\"") || line.starts_with("\"movedir\"");
    case 'r': return line.starts_with("\"rotation\"");
    case 's': return line.starts_with("\"spawnflags\"");
    case '_':
        return line.starts_with("\"_sunlight_mangle\"") || line.starts_with("\"_sun_mangle\"") ||
               line.starts_with("\"_project_mangle\"");
    case 'l': {
        static constexpr std::string_view lights[] = {"\"light_rotation\"", "\"light_target\"", "\"light_up\"",
                                                      "\"light_right\"",    "\"light_start\"",  "\"light_end\"",
                                                      "\"light_center\"",   "\"light_radius\""};
        for (std::string_view key : lights)
            if (line.starts_with(key)) return true;
        return false;
    }
    // A classname matters only to the movers whose axis flags may be added.
    case 'c': {
        if (!line.starts_with("\"classname\"")) return false;
        const char* value = skip_space(first + 11, end);
        const std::string_view rest(value, static_cast<std::size_t>(end - value));
        return rest.starts_with("\"func_rotating\"") || rest.starts_with("\"func_door_rotating\"") ||
               rest.starts_with("\"func_bobbing\"");
    }
    default: return false;
    }
}
