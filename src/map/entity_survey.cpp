#include "map/entity_survey.h"

#include <optional>

#include "io/line_reader.h"
#include "map/map_context.h"
#include "text/map_syntax.h"

namespace {

// The key and value of a line "key" "value" (blanks aside); false for any other line.
bool pair_of(std::string_view trimmed, std::string_view& key, std::string_view& value)
{
    if (trimmed.size() < 2 || trimmed.front() != '"') return false;
    const std::size_t key_end = trimmed.find('"', 1);
    if (key_end == std::string_view::npos) return false;
    key = trimmed.substr(1, key_end - 1);
    const std::size_t open = trimmed.find('"', key_end + 1);
    const std::size_t close = open == std::string_view::npos ? open : trimmed.find('"', open + 1);
    if (close == std::string_view::npos) return false;
    value = trimmed.substr(open + 1, close - open - 1);
    return true;
}

void note(entity_facts& facts, std::string_view key, std::string_view value)
{
    if (key == "classname") {
        facts.classname = value;
        facts.light = value.starts_with("light");
    }
    if (key == "mangle" || key == "target") facts.cone = true;
    if (key == "rotation" || key == "light_rotation" || key == "angles") facts.axis_key = true;
    if (key == "parallel" && value == "1") facts.parallel = true;
}

} // namespace

bool survey_entities(platform::file& input, std::vector<entity_facts>& entities, std::string& error)
{
    entities.clear();
    line_reader reader(input);
    map_context context;
    entity_facts facts;
    // A line that took the depth from `depth_before` to where it is.
    auto followed = [&](int depth_before) {
        if (depth_before == 0 && context.depth == 1) facts = entity_facts{};
        if (depth_before == 1 && context.depth == 0) entities.push_back(facts);
    };
    while (std::optional<padded_lines> block = reader.next_lines()) {
        const char* p = block->text().data();
        const char* const end = p + block->text().size();
        while (p < end) {
            const char* const nl = find_char(p, end, '\n');
            const std::string_view line(p, static_cast<std::size_t>(nl - p));
            p = nl == end ? end : nl + 1;
            const int depth_before = context.depth;
            // Once the first line is known, face and comment lines (most of
            // a map) neither open nor close a block nor hold a key, and a
            // lone brace only opens or closes one.
            if (context.seen_content && !line.empty()) {
                if (line[0] == '(' || (line[0] == '/' && line.starts_with("//"))) continue;
                if ((line[0] == '{' || line[0] == '}') && (line.size() == 1 || line == "{\r" || line == "}\r")) {
                    context.observe_brace(line[0]);
                    followed(depth_before);
                    continue;
                }
            }
            const std::string_view trimmed = trim_line(line);
            if (context.observe(trimmed)) {
                followed(depth_before);
                continue;
            }
            std::string_view key, value;
            if (context.depth == 1 && pair_of(trimmed, key, value)) note(facts, key, value);
        }
    }
    if (context.depth > 0) entities.push_back(facts);
    error = reader.error();
    if (!error.empty() || platform::stop_request()) return false;
    return input.rewind(error);
}
