/*
 * Reads lines only until one announces a brushDef, patchDef2 or patchDef3 block, since a single
 * such block settles the margin rule, then rewinds the input for the next reader.
 */
#include "map/map_survey.h"

#include "io/line_reader.h"
#include "map/map_context.h"
#include "text/map_syntax.h"

namespace {

bool announces_margin_family(std::string_view line)
{
    // A brush_def3 block falls to the default, so alone it leaves the largest-component rule.
    switch (keyword_kind(trim_line(line))) {
    case block_kind::brush_def:
    case block_kind::patch_def2:
    case block_kind::patch_def3: return true;
    default: return false;
    }
}

} // namespace

bool survey_axis_rule(platform::file& input, axis_rule& rule, std::string& error)
{
    rule = axis_rule::largest;
    line_reader reader(input);
    std::string_view line;
    while (reader.next(line)) {
        if (!line.empty() && announces_margin_family(line)) {
            rule = axis_rule::margin;
            break;
        }
    }
    error = reader.error();
    if (!error.empty() || platform::stop_request()) return false;
    return input.rewind(error);
}
