#pragma once

// Under a mirror every face and patch would turn inside out. The line is
// wound the other way before it is rewritten: a brush face's second and
// third points trade places, and a patch row lists its control points in
// reverse order, so that what faced out still does.

#include <string>

#include "map/map_context.h"
#include "rewrite/line_writer.h"

// The line rewound for `mode` into `room` (whose space is reused), or the
// line as it was when it is no face or patch row.
line_parts rewound(const line_parts& line, line_mode mode, std::string& room);
