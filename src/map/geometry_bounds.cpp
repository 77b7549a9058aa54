#include "map/geometry_bounds.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

micro to_micro(double units)
{
    // Half away from zero, as llround does, without its call: map values
    // stay far below where a double stops holding whole millionths.
    const double scaled = units * static_cast<double>(micro_per_unit);
    return static_cast<micro>(scaled + (scaled < 0 ? -0.5 : 0.5));
}

std::string micro_text(micro value)
{
    const bool negative = value < 0;
    // The magnitude of INT64_MIN does not fit: no map value comes near it.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string text = std::to_string(magnitude / micro_per_unit);
    if (const std::uint64_t fraction = magnitude % micro_per_unit) {
        std::string digits = std::to_string(fraction);
        digits.insert(0, 6 - digits.size(), '0');
        while (digits.back() == '0') digits.pop_back();
        text.append(".").append(digits);
    }
    return negative ? text.insert(0, 1, '-') : text;
}

void geometry_bounds::include(const micro_point& p)
{
    for (std::size_t axis = 0; axis < 3; ++axis) {
        mins[axis] = std::min(mins[axis], p[axis]);
        maxs[axis] = std::max(maxs[axis], p[axis]);
    }
}

void geometry_bounds::include(const geometry_bounds& b)
{
    if (b.empty()) return;
    include(b.mins);
    include(b.maxs);
}

geometry_bounds geometry_bounds::moved(const int_triple& offsets) const
{
    if (empty()) return *this;
    geometry_bounds b = *this;
    for (int axis = 0; axis < 3; ++axis) {
        const micro shift = micro{offsets.at(axis)} * micro_per_unit;
        b.mins[static_cast<std::size_t>(axis)] += shift;
        b.maxs[static_cast<std::size_t>(axis)] += shift;
    }
    return b;
}

std::string geometry_text(const geometry_bounds& b)
{
    if (b.empty()) return "nothing";
    std::string text;
    for (const micro_point* p : {&b.mins, &b.maxs}) {
        text.append(text.empty() ? "(" : " .. (").append(micro_text((*p)[0]));
        text.append(", ").append(micro_text((*p)[1])).append(", ").append(micro_text((*p)[2])).append(")");
    }
    return text;
}

int axis_beyond(const geometry_bounds& b, std::int32_t limit, micro& value)
{
    if (b.empty()) return -1;
    const micro edge = micro{limit} * micro_per_unit;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        if (b.mins[axis] < -edge) {
            value = b.mins[axis];
            return static_cast<int>(axis);
        }
        if (b.maxs[axis] > edge) {
            value = b.maxs[axis];
            return static_cast<int>(axis);
        }
    }
    return -1;
}
