#pragma once

// The smallest and largest coordinates of the moved points exactly as
// written, decimals included (for the JSON report; the summary and the
// limit use the integers that enclose them).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "map/bounds.h"
#include "map/turn_matrix.h"
#include "text/decimal.h"
#include "text/int_triple.h"

// Whether decimal a is below decimal b; both as the tool writes numbers:
// an optional '-', digits without leading zeros, optionally '.' and digits.
bool decimal_less(std::string_view a, std::string_view b);

class exact_bounds {
public:
    // A moved coordinate on axis 0, 1 or 2, as written.
    void include(int axis, std::string_view written);
    // The same, with the integers that enclose it: they tell at once that
    // most coordinates are no extreme. Inline, as that test: every moved
    // fraction comes here.
    void include(int axis, std::string_view written, const moved_value& value)
    {
        // Above an integer at or above the least value, and below one at or
        // below the greatest: neither.
        const auto i = static_cast<std::size_t>(axis);
        if (value.floor > min_floor_[i] && value.ceil < max_ceil_[i]) return;
        include(axis, written, &value);
    }
    // Whole-number points, as their bounds (written as "%d" writes them).
    void include(const bounds& integers);
    bool empty() const { return mins_[0].empty(); }
    const std::array<std::string, 3>& mins() const { return mins_; }
    const std::array<std::string, 3>& maxs() const { return maxs_; }

    // The same bounds less the offsets (where they were before the move);
    // nothing when a value there lies beyond what a move can write.
    std::optional<exact_bounds> moved_back(const int_triple& offsets) const;
    // Where they were before p -> turn·p + offsets: moved back, then turned
    // back (each coordinate to the axis it came from, its sign flipped back).
    std::optional<exact_bounds> turned_back(const turn_matrix& turn, const int_triple& offsets) const;

private:
    void include(int axis, std::string_view written, const moved_value* value);

    std::array<std::string, 3> mins_;
    std::array<std::string, 3> maxs_;
    // Integers at or below each least value and at or above each greatest
    // (the widest there are while unknown).
    std::array<std::int64_t, 3> min_floor_{INT64_MAX, INT64_MAX, INT64_MAX};
    std::array<std::int64_t, 3> max_ceil_{INT64_MIN, INT64_MIN, INT64_MIN};
};
