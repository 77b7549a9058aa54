#pragma once

#include <string_view>

#include "bounds.h"
#include "byte_buffer.h"
#include "int_triple.h"

struct rewrite_settings {
    int_triple offsets;
    bool keep_case = false;
};

// What one line left unmoved, or could not move.
struct line_report {
    int kept_groups = 0;   // groups that look like data but are not three numbers
    int kept_origins = 0;  // origin values that are not three numbers
    bool out_of_range = false;
};

// Rewrites one input line, its line end (LF or CR LF) included if it has one,
// and appends the result to `out`. Every point group and origin value is moved
// by the offsets and widens `b`. When the report says out_of_range, `out` holds
// a partial line and the run must not use it.
line_report rewrite_line(std::string_view line, const rewrite_settings& settings, bounds& b, byte_buffer& out);
