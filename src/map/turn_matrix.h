#pragma once

// Quarter turns and mirrors: a matrix with one 1 or -1 in each row and
// column. Row i takes coordinate from[i] of a point, negated when sign[i]
// is -1, so every turned number is a number of the input, perhaps negated:
// turning is exact on the text of the numbers.

#include <array>
#include <cstdint>
#include <string>

#include "map/geometry_bounds.h"
#include "text/decimal.h"
#include "text/int_triple.h"

struct turn_matrix {
    std::array<int, 3> from{0, 1, 2};
    std::array<int, 3> sign{1, 1, 1};

    bool identity() const
    {
        return from[0] == 0 && from[1] == 1 && from[2] == 2 && sign[0] == 1 && sign[1] == 1 && sign[2] == 1;
    }
    // Whether it mirrors (its determinant is -1): faces and patches must
    // then be wound the other way to keep facing out.
    bool mirrors() const;

    // Then a turn about axis 0, 1 or 2 by quarter turns, counterclockwise
    // seen from the axis's positive end (a z turn takes +x to +y).
    void rotate(int axis, int quarter_turns);
    // Then a mirror that negates coordinate `axis`.
    void mirror(int axis);
    // The turn that undoes this one (its transpose).
    turn_matrix inverse() const;

    // The entry at row i, column j: -1, 0 or 1.
    int at(int i, int j) const { return from[static_cast<std::size_t>(i)] == j ? sign[static_cast<std::size_t>(i)] : 0; }

    // M·p for numbers as written, p[0..2] into turned[0..2]: each turned
    // number is one of `p`, its sign flipped where the row negates.
    void apply(const map_number* p, map_number* turned) const;
    // M·p for a point of any kind of number.
    template <class T>
    std::array<T, 3> apply(const std::array<T, 3>& p) const
    {
        std::array<T, 3> q;
        for (std::size_t i = 0; i < 3; ++i) q[i] = sign[i] * p[static_cast<std::size_t>(from[i])];
        return q;
    }
    // The bounds of the turned geometry: exactly M applied to the box.
    geometry_bounds apply(const geometry_bounds& b) const;

    friend bool operator==(const turn_matrix&, const turn_matrix&) = default;
};

// A number with its sign flipped.
map_number negated(map_number n);

// The translation of p -> M·(p - c) + c + t, that is c - M·c + t; false when
// it does not fit 32 bits on some axis.
bool turn_translation(const turn_matrix& m, const int_triple& about, const int_triple& offsets, int_triple& k);

// "[[0,-1,0],[1,0,0],[0,0,1]]".
std::string matrix_json(const turn_matrix& m);
