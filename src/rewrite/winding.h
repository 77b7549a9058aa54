#pragma once

// Under a mirror every face and patch would turn inside out. The line is
// wound the other way before it is rewritten: a brush face's second and
// third points trade places, and a patch row lists its control points in
// reverse order, so that what faced out still does.

#include <string>

#include "map/map_context.h"
#include "rewrite/line_writer.h"
#include "text/parsed_line.h"

// The line, as `parsed`, rewound for `mode` into `room` (whose space is
// reused); false, with `room` untouched, when it is no face or patch row
// and stays as it is.
bool rewind_line(const line_parts& line, const parsed_line& parsed, line_mode mode, std::string& room);
