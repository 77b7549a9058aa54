#pragma once

#include <string>
#include <string_view>

#include "rewrite/map_rewriter.h"
#include "text/padded_lines.h"

// Bytes past a block that would pass for the rest of a group if they were
// ever taken for part of a line.
inline constexpr std::string_view lookalike_padding = "7 ) ";

// Rewrites one line into a string, for tests that do not care about buffers.
inline std::string rewrite(std::string_view line, const rewrite_settings& settings, bounds& b,
                           line_report* report = nullptr)
{
    byte_buffer out;
    rewrite_context context;
    const line_report r = rewrite_line(line, settings, context, {b}, out);
    if (report) *report = r;
    return std::string(out.view());
}

// One line as a read block of its own, so that the fast route may take it.
inline line_report rewrite_in_block(std::string_view line, const rewrite_settings& settings, rewrite_context& context,
                                    bounds& b, byte_buffer& out)
{
    const padded_copy padded(line, lookalike_padding);
    line_report report;
    rewrite_block(padded.lines(), settings, context, {b}, out, report);
    return report;
}

inline std::string rewrite(std::string_view line, int_triple offsets, line_report* report = nullptr)
{
    bounds b = bounds_init();
    return rewrite(line, rewrite_settings{{offsets}}, b, report);
}

#include <vector>

#include "rewrite/warnings.h"

// What may follow a map's rewrite besides its bounds (which the result
// holds).
struct map_followers {
    exact_bounds* exact = nullptr;
    map_geometry* geometry = nullptr;
};

// Runs a whole map through the rewriter the way the tool does, line by line
// with one context, and collects what a run would print.
struct map_result {
    std::string output;
    bounds box = bounds_init();
    run_warnings warnings;
    bool out_of_range = false;
};

inline map_result rewrite_map(std::string_view map, const rewrite_settings& settings, map_followers followers = {})
{
    map_result result;
    const rewrite_measures measures{result.box, followers.exact, followers.geometry};
    rewrite_context context;
    byte_buffer out;
    std::int64_t line_number = 0;
    while (!map.empty()) {
        const std::size_t nl = map.find('\n');
        const std::size_t length = nl == std::string_view::npos ? map.size() : nl + 1;
        const line_report report = rewrite_line(map.substr(0, length), settings, context, measures, out);
        result.out_of_range |= report.out_of_range;
        result.warnings.add(report, ++line_number);
        map.remove_prefix(length);
    }
    result.warnings.at_end(context);
    result.output = std::string(out.view());
    return result;
}

// The same through rewrite_block, as the tool runs a read block: the map in
// a buffer with padding after it made of `fill` (zero bytes when empty).
inline map_result rewrite_map_in_blocks(std::string_view map, const rewrite_settings& settings,
                                        map_followers followers = {}, std::string_view fill = lookalike_padding)
{
    map_result result;
    const rewrite_measures measures{result.box, followers.exact, followers.geometry};
    rewrite_context context;
    byte_buffer out;
    const padded_copy padded(map, fill);
    for (padded_lines lines = padded.lines(); !lines.empty();) {
        line_report report;
        lines = lines.after(rewrite_block(lines, settings, context, measures, out, report));
        result.out_of_range |= report.out_of_range;
        if (report.out_of_range) break;
        result.warnings.add(report, context.lines);
    }
    result.warnings.at_end(context);
    result.output = std::string(out.view());
    return result;
}
