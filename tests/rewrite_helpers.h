#pragma once

#include <string>
#include <string_view>

#include "line_rewriter.h"

// Rewrites one line into a string, for tests that do not care about buffers.
inline std::string rewrite(std::string_view line, const rewrite_settings& settings, bounds& b,
                           line_report* report = nullptr)
{
    byte_buffer out;
    const line_report r = rewrite_line(line, settings, b, out);
    if (report) *report = r;
    return std::string(out.view());
}

inline std::string rewrite(std::string_view line, int_triple offsets, line_report* report = nullptr)
{
    bounds b = bounds_init();
    return rewrite(line, rewrite_settings{offsets}, b, report);
}
