#pragma once

// The rewrite layer (src/rewrite/): rewriting a map's lines, by the fast
// and the general route, and whole passes over a map.

// Rewrites a map's lines: every point and origin value moved by the
// offsets, everything else kept (see map_rewriter.cpp for how).

#include <string_view>

#include "map/bounds.h"
#include "map/map_context.h"
#include "rewrite/rewrite_settings.h"
#include "text/byte_buffer.h"
#include "text/padded_lines.h"

// Rewrites lines one after another, up to and including the first line
// whose report says anything, and returns how many bytes of `lines` that
// took; `report` is that line's (empty when every line went through). Every
// line is counted in `context.lines`, so a report's line is the last
// counted. When the report says out_of_range, `out` holds a partial line
// and the run must not use it.
std::size_t rewrite_block(const padded_lines& lines, const rewrite_settings& settings, rewrite_context& context,
                          const rewrite_measures& measures, byte_buffer& out, line_report& report);

// Rewrites one line, its line end (LF or CR LF) included if it has one, and
// appends the result to `out`, as rewrite_block would but always by the
// general route: the reference the fast route is checked against.
line_report rewrite_line(std::string_view line, const rewrite_settings& settings, rewrite_context& context,
                         const rewrite_measures& measures, byte_buffer& out);
