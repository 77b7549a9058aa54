#pragma once

// The rules for keys whose values move: "origin" (a point) and
// "_tb_transformation" (a group transform, composed with the move: its
// rows turn, its translation column moves).

#include "map/map_context.h"
#include "map/turn_matrix.h"
#include "rewrite/line_writer.h"
#include "text/int_triple.h"

// Whether a line without groups holds a key these rules may move (its text
// is not lowered, so the keys match as written).
bool holds_a_key(const char* begin, const char* end);

// Copies [from, to), moving every group transform in it. With
// `before_group`, an origin there is counted as kept: origins move only
// after a line's last group. Returns `to`, or nullptr when a moved number
// fell out of range.
const char* copy_with_keys(line_writer& w, const char* from, const char* to, const turn_matrix& turn,
                           const int_triple& offsets, bool before_group);

// The origin rule on the rest of the line from `cursor`: the origin key's
// value is replaced by the moved point in the fixed origin form, and the
// rest of the line is written. Indentation before the key is dropped; any
// other text before or after the value stays (group transforms in it move).
// False, with nothing written, when the rule does not apply.
bool origin_rule(line_writer& w, const char* cursor, const turn_matrix& turn, const int_triple& offsets,
                 map_context& context, bounds& b);
