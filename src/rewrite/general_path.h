#pragma once

// The general route for a line that holds groups or keys to move: every
// form of every block, texture lock, and lines of any shape or length.

#include "map/bounds.h"
#include "map/map_context.h"
#include "rewrite/line_writer.h"
#include "rewrite/rewrite_settings.h"
#include "text/byte_buffer.h"

// Rewrites the line's groups by the rules of the block it stands in, then
// the origin rule, copying all else. `lower`: whether the line is lowered.
line_report rewrite_general_line(const line_parts& line, bool lower, const rewrite_settings& settings,
                                 rewrite_context& context, const rewrite_measures& measures, byte_buffer& out);
