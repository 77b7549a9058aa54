#pragma once

#include <string>
#include <string_view>

#include "line_rewriter.h"

// Rewrites one line into a string, for tests that do not care about buffers.
inline std::string rewrite(std::string_view line, const rewrite_settings& settings, bounds& b,
                           line_report* report = nullptr)
{
    byte_buffer out;
    map_context context;
    const line_report r = rewrite_line(line, settings, context, b, out);
    if (report) *report = r;
    return std::string(out.view());
}

inline std::string rewrite(std::string_view line, int_triple offsets, line_report* report = nullptr)
{
    bounds b = bounds_init();
    return rewrite(line, rewrite_settings{offsets}, b, report);
}

#include <vector>

#include "warnings.h"

// Runs a whole map through the rewriter the way the tool does, line by line
// with one context, and collects what a run would print.
struct map_result {
    std::string output;
    bounds box = bounds_init();
    run_warnings warnings;
    bool out_of_range = false;
};

inline map_result rewrite_map(std::string_view map, const rewrite_settings& settings)
{
    map_result result;
    map_context context;
    byte_buffer out;
    std::int64_t line_number = 0;
    while (!map.empty()) {
        const std::size_t nl = map.find('\n');
        const std::size_t length = nl == std::string_view::npos ? map.size() : nl + 1;
        const line_report report = rewrite_line(map.substr(0, length), settings, context, result.box, out);
        result.out_of_range |= report.out_of_range;
        result.warnings.add(report, ++line_number);
        map.remove_prefix(length);
    }
    result.warnings.at_end(context);
    result.output = std::string(out.view());
    return result;
}

// The same through rewrite_lines, as the tool runs a read block: the map in
// a buffer with `slack` readable bytes after it.
inline map_result rewrite_map_in_blocks(std::string_view map, const rewrite_settings& settings,
                                        std::size_t slack = 16)
{
    map_result result;
    map_context context;
    byte_buffer out;
    // Bytes past the block that would pass for the rest of a group if they
    // were ever taken for part of the line.
    std::string padded(map);
    while (padded.size() < map.size() + slack) padded += "7 ) ";
    std::string_view lines(padded.data(), map.size());
    while (!lines.empty()) {
        line_report report;
        lines.remove_prefix(rewrite_lines(lines, slack, settings, context, result.box, out, report));
        result.out_of_range |= report.out_of_range;
        if (report.out_of_range) break;
        result.warnings.add(report, context.lines);
    }
    result.warnings.at_end(context);
    result.output = std::string(out.view());
    return result;
}
