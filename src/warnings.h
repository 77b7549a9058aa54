#pragma once

#include <cstdint>
#include <string>

#include "map_rewriter.h"
#include "map_context.h"

// How often something was left unchanged, and the first line it happened on.
struct warning_tally {
    std::int64_t count = 0;
    std::int64_t first_line = 0;

    void add(int n, std::int64_t line);
};

struct run_warnings {
    warning_tally groups;
    warning_tally origins;
    warning_tally transforms;
    warning_tally faces;
    int open_braces = 0;               // left open at the end of the map
    std::int64_t outer_open_line = 0;

    void add(const line_report& report, std::int64_t line);
    void at_end(const map_context& context);
};

// The run's warning lines, line ends included; empty when there is nothing to say.
std::string warning_message(const run_warnings& warnings);
