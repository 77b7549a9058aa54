#pragma once

// A move of the map: every point p goes to turn·p + offsets. With a turn,
// `offsets` is the whole translation (the point turned about, and the
// offsets given).

#include "map/turn_matrix.h"
#include "text/int_triple.h"

struct map_move {
    int_triple offsets{0, 0, 0};
    turn_matrix turn{};

    // Whether the turn is other than the identity (a mirror is a turn here).
    bool turns() const { return !turn.identity(); }
    bool mirrors() const { return turn.mirrors(); }
    // The same turn, with no offsets: for what is stored relative to its
    // entity's origin, which turns about that origin.
    map_move turn_only() const { return {{0, 0, 0}, turn}; }
};
