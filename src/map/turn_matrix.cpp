/*
 * Builds signed permutations step by step and applies them to points, boxes and translations. Each
 * rotate or mirror acts after what the matrix already holds, so the order of calls matters. Since
 * rows only pick and negate coordinates, no rounding enters.
 */
#include "map/turn_matrix.h"

#include <algorithm>
#include <climits>

bool turn_matrix::mirrors() const
{
    // The sign of a permutation times the product of the signs.
    int inversions = 0;
    // A quarter turn about z has from {1,0,2}, one inversion, and sign product -1: the two cancel,
    // so it does not mirror.
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = i + 1; j < 3; ++j) inversions += from[i] > from[j];
    return (inversions % 2 == 1) != (sign[0] * sign[1] * sign[2] < 0);
}

void turn_matrix::rotate(int axis, int quarter_turns)
{
    // One quarter turn about `axis` takes the next axis (a) to the one after
    // it (b): b' = a, a' = -b.
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    // Brings negative counts into 0..3, so -1 becomes three turns.
    for (int q = ((quarter_turns % 4) + 4) % 4; q > 0; --q) {
        // Both rows are read from this copy, as row b is overwritten before row a needs it.
        const turn_matrix before = *this;
        const auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
        from[ub] = before.from[ua];
        sign[ub] = before.sign[ua];
        from[ua] = before.from[ub];
        sign[ua] = -before.sign[ub];
    }
}

void turn_matrix::mirror(int axis)
{
    sign[static_cast<std::size_t>(axis)] = -sign[static_cast<std::size_t>(axis)];
}

turn_matrix turn_matrix::inverse() const
{
    turn_matrix back;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto j = static_cast<std::size_t>(from[i]);
        back.from[j] = static_cast<int>(i);
        back.sign[j] = sign[i];
    }
    return back;
}

void turn_matrix::apply(const map_number* p, map_number* turned) const
{
    for (std::size_t i = 0; i < 3; ++i) {
        // `turned` must not overlap `p`, whose coordinates later rows may still read.
        turned[i] = p[from[i]];
        if (sign[i] < 0) turned[i] = negated(turned[i]);
    }
}

geometry_bounds turn_matrix::apply(const geometry_bounds& b) const
{
    // Every brush's box comes here when a limit is watched: most runs do not turn.
    if (b.empty() || identity()) return b;
    // Negation can swap low and high, so both turned corners are included afresh rather than
    // assigned.
    geometry_bounds turned;
    turned.include(apply(b.mins));
    turned.include(apply(b.maxs));
    return turned;
}

map_number negated(map_number n)
{
    n.negative = !n.negative;
    return n;
}

bool turn_translation(const turn_matrix& m, const int_triple& about, const int_triple& offsets, int_triple& k)
{
    for (int i = 0; i < 3; ++i) {
        const auto u = static_cast<std::size_t>(i);
        // Summed in 64 bits, where three 32-bit terms cannot overflow. A quarter z turn about
        // (10,0,0) without offsets gives k = (10,-10,0).
        const std::int64_t value = std::int64_t{about.at(i)} - std::int64_t{m.sign[u]} * about.at(m.from[u]) +
                                   offsets.at(i);
        // On failure, `k` may already hold the earlier axes.
        if (value < INT32_MIN || value > INT32_MAX) return false;
        k.at(i) = static_cast<std::int32_t>(value);
    }
    return true;
}

std::string matrix_json(const turn_matrix& m)
{
    std::string j = "[";
    for (int i = 0; i < 3; ++i) {
        j += i ? ",[" : "[";
        for (int c = 0; c < 3; ++c) j.append(c ? "," : "").append(std::to_string(m.at(i, c)));
        j += "]";
    }
    return j + "]";
}
