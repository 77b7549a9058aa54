/*
 * Turns the text of a prefab's keys into a map_move and three scale sizes. The angles, the scale
 * and the origin are read in that order, and the first failure ends the reading with its message
 * in `why`. Angles and origins are judged on their decimal digits, so no rounding can make a near
 * miss pass. The signs of the scale join the turn as mirrors, while its sizes go back to the
 * caller as text.
 */
#include "map/prefab_placement.h"

#include <array>

#include "text/map_syntax.h"

namespace {

// The numbers of a key's value: exactly `count` of them, or false.
bool read_numbers(const std::string& value, map_number* numbers, int count)
{
    const char* const end = value.data() + value.size();
    const char* p = value.data();
    while (p < end && is_blank(*p)) ++p;
    // The scan must stop exactly at the end of the value, so "1 2 3 4" fails when three numbers
    // are asked.
    return scan_numbers(p, end, numbers, count) == end;
}

// Whether every digit of the run is a zero.
bool all_zeros(const digit_run& run)
{
    // An empty run passes, so a number without a fraction counts as whole.
    for (std::size_t i = 0; i < run.size(); ++i)
        if (run.at(i) != '0') return false;
    return true;
}

// The value of a whole number's digits modulo m, read without overflow.
int modulo(const digit_run& digits, int m)
{
    int r = 0;
    // The remainder stays below m, so length does not matter: 450 modulo 360 goes 4, 45, then 450
    // % 360 = 90.
    for (std::size_t i = 0; i < digits.size(); ++i) r = (r * 10 + (digits.at(i) - '0')) % m;
    return r;
}

bool quarter_turns(const map_number& n, int& turns)
{
    digit_run integer, fraction;
    plain_form(n, integer, fraction);
    if (!all_zeros(fraction) || modulo(integer, 90) != 0) return false;
    const int q = modulo(integer, 360) / 90;
    // A negative angle turns the other way: -90 gives (4 - 1) % 4 = 3, and the outer modulo brings
    // -360 back to 0 instead of 4.
    turns = n.negative ? (4 - q) % 4 : q;
    return true;
}

// A scale factor's size as written without its sign: "1" for 0, as missing.
std::string scale_size(const map_number& n)
{
    digit_run integer, fraction;
    plain_form(n, integer, fraction);
    if (all_zeros(integer) && all_zeros(fraction)) return std::string(1, '1');
    std::string_view text = n.text;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    return std::string(text);
}

bool read_angles(const prefab_keys& keys, std::array<int, 3>& pitch_yaw_roll, std::string& why)
{
    pitch_yaw_roll = {0, 0, 0};
    if (!keys.angles.empty()) {
        map_number n[3];
        if (!read_numbers(keys.angles, n, 3)) {
            why = "_external_map_angles \"" + keys.angles + "\" is not three numbers (pitch yaw roll)";
            return false;
        }
        for (std::size_t i = 0; i < 3; ++i) {
            if (!quarter_turns(n[i], pitch_yaw_roll[i])) {
                why = "_external_map_angles \"" + keys.angles + "\" holds an angle that is not a multiple of 90 degrees";
                return false;
            }
        }
        // Angles that amount to no turn, such as "0 360 0", let the single angle key decide the
        // yaw; a malformed value has already failed above.
        if (pitch_yaw_roll != std::array<int, 3>{0, 0, 0}) return true;
    }
    if (keys.angle.empty()) return true;
    map_number yaw;
    if (!read_numbers(keys.angle, &yaw, 1) || !quarter_turns(yaw, pitch_yaw_roll[1])) {
        why = "_external_map_angle \"" + keys.angle + "\" is not a multiple of 90 degrees";
        return false;
    }
    return true;
}

bool read_scale(const prefab_keys& keys, std::array<int, 3>& signs, std::array<std::string, 3>& sizes,
                std::string& why)
{
    signs = {1, 1, 1};
    sizes = {"1", "1", "1"};
    if (keys.scale.empty()) return true;
    map_number n[3];
    // One number serves all three axes; otherwise the second attempt overwrites n.
    const bool one = read_numbers(keys.scale, n, 1);
    if (!one && !read_numbers(keys.scale, n, 3)) {
        why = "_external_map_scale \"" + keys.scale + "\" is not one number or three";
        return false;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        const map_number& factor = n[one ? 0 : i];
        sizes[i] = scale_size(factor);
        // "-0" has size "1" and must not mirror, hence the test on the value beside the sign.
        signs[i] = factor.negative && number_value(factor) != 0 ? -1 : 1;
    }
    return true;
}

bool read_origin(const prefab_keys& keys, int_triple& origin, std::string& why)
{
    origin = {0, 0, 0};
    if (keys.origin.empty()) return true;
    map_number n[3];
    std::int64_t v[3];
    bool whole = read_numbers(keys.origin, n, 3);
    for (std::size_t i = 0; whole && i < 3; ++i) {
        digit_run integer, fraction;
        plain_form(n[i], integer, fraction);
        // Ten digits keep the sum within 64 bits, so the 32-bit range can be checked afterwards.
        whole = all_zeros(fraction) && integer.size() <= 10;
        v[i] = 0;
        for (std::size_t d = 0; whole && d < integer.size(); ++d) v[i] = v[i] * 10 + (integer.at(d) - '0');
        if (n[i].negative) v[i] = -v[i];
        whole = whole && v[i] >= INT32_MIN && v[i] <= INT32_MAX;
    }
    if (!whole) {
        why = "origin \"" + keys.origin + "\" is not three whole numbers";
        return false;
    }
    origin = {static_cast<std::int32_t>(v[0]), static_cast<std::int32_t>(v[1]), static_cast<std::int32_t>(v[2])};
    return true;
}

} // namespace

bool quarter_turns_of(std::string_view text, int& turns)
{
    map_number n;
    const std::string value(text);
    return read_numbers(value, &n, 1) && quarter_turns(n, turns);
}

bool read_prefab_placement(const prefab_keys& keys, map_move& placement, std::array<std::string, 3>& scale,
                           std::string& why)
{
    std::array<int, 3> pyr, signs;
    // On failure the turn is untouched, but the scale and offsets may already be overwritten.
    if (!read_angles(keys, pyr, why) || !read_scale(keys, signs, scale, why) ||
        !read_origin(keys, placement.offsets, why))
        return false;
    // M·S: the scale's mirrors first, then roll about x, pitch about y, yaw about z.
    turn_matrix m;
    for (int axis = 0; axis < 3; ++axis)
        if (signs[static_cast<std::size_t>(axis)] < 0) m.mirror(axis);
    // The angles are stored pitch, yaw, roll, so the indexes run 2, 0, 1 for axes x, y, z. Turns
    // about different axes do not commute, so this order must stay.
    m.rotate(0, pyr[2]);
    m.rotate(1, pyr[0]);
    m.rotate(2, pyr[1]);
    placement.turn = m;
    return true;
}
