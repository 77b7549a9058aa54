#pragma once

#include <string_view>

#include "bounds.h"
#include "byte_buffer.h"
#include "int_triple.h"
#include "map_context.h"
#include "texture_lock.h"

struct rewrite_settings {
    int_triple offsets;
    bool keep_case = false;
    bool texture_lock = false;
    axis_rule classic_axes = axis_rule::largest; // for texture lock on classic faces
};

// What one line left unmoved, or could not move.
struct line_report {
    int kept_groups = 0;     // groups that look like data but are not a known form
    int kept_origins = 0;    // origin values that are not three numbers
    int kept_transforms = 0; // group transforms that are not sixteen numbers
    int kept_faces = 0;      // faces whose texture offsets texture lock could not set
    bool out_of_range = false;

    bool kept_anything() const { return kept_groups | kept_origins | kept_transforms | kept_faces; }
};

// Rewrites one input line, its line end (LF or CR LF) included if it has one,
// and appends the result to `out`. Every point and origin value is moved by
// the offsets and widens `b`; `context` carries what earlier lines told about
// blocks and entities, and is updated. When the report says out_of_range,
// `out` holds a partial line and the run must not use it.
line_report rewrite_line(std::string_view line, const rewrite_settings& settings, map_context& context, bounds& b,
                         byte_buffer& out);

// Rewrites lines one after another as rewrite_line does, up to and including
// the first line whose report says anything, and returns how many bytes of
// `lines` that took; `report` is that line's (empty when every line went
// through). The line it stopped on is counted in `context.lines`.
// `readable_after` bytes past the end of `lines` may be read (never used):
// they let the common lines be read eight bytes at a time to their end.
std::size_t rewrite_lines(std::string_view lines, std::size_t readable_after, const rewrite_settings& settings,
                          map_context& context, bounds& b, byte_buffer& out, line_report& report);
