#include "map/entity_survey.h"

#include "text/map_syntax.h"

namespace {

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

void entity_survey::note_other_line(std::string_view line)
{
    const int depth_before = context_.depth;
    const std::string_view trimmed = trim_line(line);
    if (context_.observe(trimmed)) {
        followed(depth_before);
        return;
    }
    // A pair with text after it still says what the entity is.
    if (context_.depth != 1) return;
    if (const std::optional<key_value_line> kv = read_leading_key_value(trimmed)) note(facts_, kv->key, kv->value);
}

std::vector<entity_facts> entity_survey::finish()
{
    if (context_.depth > 0) entities_.push_back(facts_);
    return std::move(entities_);
}
