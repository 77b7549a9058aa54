#pragma once

// Rewrites a map's lines: every point and origin value moved by the
// offsets, everything else kept (see map_rewriter.cpp for how).

#include <string_view>

#include "axis_rule.h"
#include "bounds.h"
#include "byte_buffer.h"
#include "int_triple.h"
#include "map_context.h"
#include "padded_lines.h"

class exact_bounds;

struct rewrite_settings {
    int_triple offsets;
    bool keep_case = false;
    bool texture_lock = false;
    axis_rule classic_axes = axis_rule::largest; // for texture lock on classic faces
    // When set, every moved coordinate is noted there as written, and every
    // line takes the general route, where the written text is at hand.
    exact_bounds* exact = nullptr;
};

// What one line left unmoved, or could not move.
struct line_report {
    int kept_groups = 0;     // groups that look like data but are not a known form
    int kept_origins = 0;    // origin values that are not three numbers
    int kept_transforms = 0; // group transforms that are not sixteen numbers
    int kept_faces = 0;      // faces whose texture offsets texture lock could not set
    int lowered_values = 0;  // a key value lowered because its line holds a '('
    bool out_of_range = false;

    bool says_anything() const
    {
        return kept_groups | kept_origins | kept_transforms | kept_faces | lowered_values;
    }
};

// Rewrites lines one after another, up to and including the first line
// whose report says anything, and returns how many bytes of `lines` that
// took; `report` is that line's (empty when every line went through). Every
// line is counted in `context.lines`, so a report's line is the last
// counted. When the report says out_of_range, `out` holds a partial line
// and the run must not use it.
std::size_t rewrite_block(const padded_lines& lines, const rewrite_settings& settings, map_context& context,
                          bounds& b, byte_buffer& out, line_report& report);

// Rewrites one line, its line end (LF or CR LF) included if it has one, and
// appends the result to `out`, as rewrite_block would but always by the
// general route: the reference the fast route is checked against.
line_report rewrite_line(std::string_view line, const rewrite_settings& settings, map_context& context, bounds& b,
                         byte_buffer& out);
