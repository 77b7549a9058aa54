#pragma once

// One pass over an input map: every line rewritten, the output written when
// there is one, and what a run reports gathered on the way.

#include <cstdint>
#include <optional>
#include <string>

#include "bounds.h"
#include "line_reader.h"
#include "map_context.h"
#include "map_rewriter.h"
#include "run_system.h"
#include "warnings.h"

class map_plan;

// The first line on which a moved point lies beyond the limit, and where.
struct limit_breach {
    std::int64_t line = 0;
    char axis = 'x';
    std::int32_t value = 0;
};

struct pass_settings {
    rewrite_settings rewrite;
    std::optional<std::int32_t> limit;
    output_sink* output = nullptr; // where the map goes; none for a pass that only reads
    map_plan* plan = nullptr;      // gathers footprints when given
};

enum class pass_end {
    done,
    out_of_range,   // a moved coordinate left 32 bits (on context.lines)
    limit_exceeded, // see breach
    write_failed,   // see error
    stopped,        // a signal asked the run to stop
};

struct pass_result {
    pass_end end = pass_end::done;
    bounds box = bounds_init();
    map_context context;
    run_warnings warnings;
    std::optional<limit_breach> breach;
    bool looks_binary = false; // a NUL byte in the first 64 KiB
    std::string error;
};

// Reads the input to its end (or to the first failure). Read errors are the
// reader's to tell.
pass_result run_pass(line_reader& reader, const pass_settings& settings);

// Whether any corner of the bounds lies beyond -limit..limit.
bool beyond_limit(const bounds& b, std::int32_t limit);

// The first axis (x, y, z) and value of the bounds beyond the limit, on
// `line`, where the bounds went beyond it.
limit_breach breach_of(const bounds& b, std::int32_t limit, std::int64_t line);
