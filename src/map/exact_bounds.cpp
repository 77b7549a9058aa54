#include "map/exact_bounds.h"

#include <climits>
#include <cstdint>

#include "text/byte_buffer.h"
#include "text/decimal.h"

namespace {

struct decimal_parts {
    bool negative;
    std::string_view whole;
    std::string_view fraction;
};

decimal_parts parts_of(std::string_view text)
{
    decimal_parts p{false, text, {}};
    if (!p.whole.empty() && p.whole.front() == '-') {
        p.negative = true;
        p.whole.remove_prefix(1);
    }
    if (const std::size_t point = p.whole.find('.'); point != std::string_view::npos) {
        p.fraction = p.whole.substr(point + 1);
        p.whole = p.whole.substr(0, point);
    }
    while (p.whole.size() > 1 && p.whole.front() == '0') p.whole.remove_prefix(1);
    while (!p.fraction.empty() && p.fraction.back() == '0') p.fraction.remove_suffix(1);
    return p;
}

// Compares magnitudes: -1, 0 or 1.
int compare_magnitudes(const decimal_parts& a, const decimal_parts& b)
{
    if (a.whole.size() != b.whole.size()) return a.whole.size() < b.whole.size() ? -1 : 1;
    if (const int c = a.whole.compare(b.whole)) return c < 0 ? -1 : 1;
    if (const int c = a.fraction.compare(b.fraction)) return c < 0 ? -1 : 1; // no trailing zeros: plain order
    return 0;
}

bool is_zero(const decimal_parts& p) { return p.whole == "0" && p.fraction.empty(); }

} // namespace

bool decimal_less(std::string_view a_text, std::string_view b_text)
{
    decimal_parts a = parts_of(a_text), b = parts_of(b_text);
    a.negative = a.negative && !is_zero(a);
    b.negative = b.negative && !is_zero(b);
    if (a.negative != b.negative) return a.negative;
    const int c = compare_magnitudes(a, b);
    return a.negative ? c > 0 : c < 0;
}

namespace {

// Whether `written` should stand for an extreme instead of `kept`: it lies
// beyond it, or it is the same value written shorter (or, as long, first
// in byte order), so the bounds do not depend on the order points come in.
bool replaces(std::string_view written, const std::string& kept, bool beyond, bool short_of)
{
    if (kept.empty() || beyond) return true;
    if (short_of) return false;
    return written.size() < kept.size() || (written.size() == kept.size() && written < kept);
}

} // namespace

void exact_bounds::include(int axis, std::string_view written) { include(axis, written, nullptr); }

void exact_bounds::include(int axis, std::string_view written, const moved_value* value)
{
    const auto i = static_cast<std::size_t>(axis);
    // Above an integer at or above the least value, and below one at or
    // below the greatest: neither.
    if (value && value->floor > min_floor_[i] && value->ceil < max_ceil_[i]) return;
    if (mins_[i].empty() || replaces(written, mins_[i], decimal_less(written, mins_[i]), decimal_less(mins_[i], written))) {
        mins_[i].assign(written);
        min_floor_[i] = value ? value->floor : INT64_MAX;
    }
    if (maxs_[i].empty() || replaces(written, maxs_[i], decimal_less(maxs_[i], written), decimal_less(written, maxs_[i]))) {
        maxs_[i].assign(written);
        max_ceil_[i] = value ? value->ceil : INT64_MIN;
    }
}

void exact_bounds::include(const bounds& integers)
{
    if (bounds_empty(integers)) return;
    for (int axis = 0; axis < 3; ++axis) {
        const std::int32_t least = integers.mins.at(axis), greatest = integers.maxs.at(axis);
        include(axis, std::to_string(least), moved_value{least, least});
        include(axis, std::to_string(greatest), moved_value{greatest, greatest});
    }
}

namespace {

// text - offset, exactly; false when the result lies beyond 32 bits.
bool move_back(std::string& text, std::int32_t offset)
{
    // -offset does not fit 32 bits for the lowest offset: two steps then.
    const std::int32_t steps[2] = {offset == INT32_MIN ? INT32_MAX : -offset, offset == INT32_MIN ? 1 : 0};
    for (std::int32_t step : steps) {
        map_number n;
        scan_number(text.data(), text.data() + text.size(), n);
        byte_buffer out;
        moved_value ignored;
        if (!write_moved_number(n, step, out, ignored)) return false;
        text.assign(out.view());
    }
    return true;
}

} // namespace

std::optional<exact_bounds> exact_bounds::moved_back(const int_triple& offsets) const
{
    exact_bounds back = *this;
    back.min_floor_.fill(INT64_MAX); // the values change: what was known of them goes
    back.max_ceil_.fill(INT64_MIN);
    for (int axis = 0; axis < 3 && !empty(); ++axis) {
        const auto i = static_cast<std::size_t>(axis);
        if (!move_back(back.mins_[i], offsets.at(axis)) || !move_back(back.maxs_[i], offsets.at(axis)))
            return std::nullopt;
    }
    return back;
}

namespace {

// -text, as the tool writes numbers: never "-0".
std::string negated_text(const std::string& text)
{
    map_number n;
    scan_number(text.data(), text.data() + text.size(), n);
    const signed_text flipped = flipped_text(n, true);
    std::string negated;
    if (flipped.sign) negated.push_back(flipped.sign);
    return negated.append(flipped.text);
}

} // namespace

std::optional<exact_bounds> exact_bounds::turned_back(const turn_matrix& turn, const int_triple& offsets) const
{
    std::optional<exact_bounds> moved = moved_back(offsets);
    if (!moved || empty()) return moved;
    exact_bounds back;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto axis = static_cast<std::size_t>(turn.from[i]);
        const bool flip = turn.sign[i] < 0;
        back.mins_[axis] = flip ? negated_text(moved->maxs_[i]) : moved->mins_[i];
        back.maxs_[axis] = flip ? negated_text(moved->mins_[i]) : moved->maxs_[i];
    }
    return back;
}
