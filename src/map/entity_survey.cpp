#include "map/entity_survey.h"

#include "io/line_reader.h"
#include "map/map_context.h"
#include "text/map_syntax.h"

namespace {

// The key of a line "key" "value" (blanks aside), or empty.
std::string_view key_of(std::string_view trimmed)
{
    if (trimmed.size() < 2 || trimmed.front() != '"') return {};
    const std::size_t close = trimmed.find('"', 1);
    return close == std::string_view::npos ? std::string_view() : trimmed.substr(1, close - 1);
}

} // namespace

bool survey_cone_lights(platform::file& input, std::vector<bool>& cone_lights, std::string& error)
{
    cone_lights.clear();
    line_reader reader(input);
    map_context context;
    bool light = false, cone = false;
    std::string_view line;
    while (reader.next(line)) {
        const int depth_before = context.depth;
        const std::string_view trimmed = trim_line(line);
        if (context.observe(trimmed)) {
            if (depth_before == 0 && context.depth == 1) light = cone = false;
            if (depth_before == 1 && context.depth == 0) cone_lights.push_back(light && cone);
            continue;
        }
        if (context.depth != 1) continue;
        const std::string_view key = key_of(trimmed);
        if (key == "classname") light = trimmed.find("\"light", 11) != std::string_view::npos;
        if (key == "mangle" || key == "target") cone = true;
    }
    if (context.depth > 0) cone_lights.push_back(light && cone);
    error = reader.error();
    if (!error.empty() || platform::stop_request()) return false;
    return input.rewind(error);
}
