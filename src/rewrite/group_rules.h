#pragma once

// The rules for the groups of a line, one for each form a block gives
// them. Each takes a group of the parsed line, writes it and returns where
// copying goes on, or nullptr when a moved number fell out of range.

#include "map/bounds.h"
#include "map/map_move.h"
#include "rewrite/line_writer.h"
#include "text/int_triple.h"
#include "text/parsed_line.h"
#include "text/plane_distance.h"

// Every rule moves a point p to turn·p + offsets (the move).

// A world point "( x y z )", written as "( x y z " with the ')' left for the
// text that follows. Other groups are kept; with `matrices_are_texture`
// (brush primitives), an exact texture matrix is kept silently.
const char* world_group(line_writer& w, const parsed_line& line, int group, const map_move& move, bounds& b,
                        bool matrices_are_texture);

// In a patch, a row group holds control points ( x y z u v ); the first
// three numbers move, in place, the texture coordinates stay. The
// dimensions group and the lone "(" of the rows' frame are kept silently.
const char* patch_group(line_writer& w, const parsed_line& line, int group, const map_move& move, bounds& b);

// A plane ( a b c d ): its normal n turns (turn·n, exactly) and d follows,
// d - n'·offsets; without a turn the normal keeps its text. A `relative`
// plane (stored relative to its entity's origin) only turns: d keeps its
// text (its move carries no offsets). Texture matrices on the same line are
// kept silently. `planes`
// counts the planes read.
const char* plane_group(line_writer& w, const parsed_line& line, int group, const map_move& move,
                        plane_scratch& scratch, bool relative, std::int64_t& planes);

// A group that is not moved: copied through its matching ')' (or the
// line's end). It is counted for the warning, unless `silent`, when it
// looks like data: digits in it, and not inside a double-quoted value such
// as a path.
const char* kept_group(line_writer& w, const line_group& group, bool silent);
