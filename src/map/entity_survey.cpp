#include "map/entity_survey.h"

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
    if (key == "spawnflags") facts.spawnflags = true;
}

} // namespace

void entity_survey::take_other(std::string_view line)
{
    const int depth_before = context_.depth;
    const std::string_view trimmed = trim_line(line);
    if (context_.observe(trimmed)) {
        followed(depth_before);
        return;
    }
    std::string_view key, value;
    if (context_.depth == 1 && pair_of(trimmed, key, value)) note(facts_, key, value);
}

std::vector<entity_facts> entity_survey::finish()
{
    if (context_.depth > 0) entities_.push_back(facts_);
    return std::move(entities_);
}
