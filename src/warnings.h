#pragma once

#include <cstdint>
#include <string>

#include "line_rewriter.h"

// How often something was left unchanged, and the first line it happened on.
struct warning_tally {
    std::int64_t count = 0;
    std::int64_t first_line = 0;

    void add(int n, std::int64_t line);
};

struct run_warnings {
    warning_tally groups;
    warning_tally origins;

    void add(const line_report& report, std::int64_t line);
};

// The run's warning line, line end included; empty when nothing was kept.
std::string warning_message(const run_warnings& warnings);
