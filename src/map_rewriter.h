#pragma once

// Rewrites a map's lines: every point and origin value moved by the
// offsets, everything else kept (see map_rewriter.cpp for how).

#include <string_view>

#include "bounds.h"
#include "byte_buffer.h"
#include "map_context.h"
#include "padded_lines.h"
#include "rewrite_settings.h"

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
