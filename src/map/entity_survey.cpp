/*
 * Sorts out the lines the inline pass leaves: the brace tracker sees each first, and one it does
 * not claim is read as a key pair if it stands directly inside an entity. Facts build up in one
 * working record that is stored when the entity closes. Keys are gathered alongside once a class
 * to keep is set.
 */
#include "map/entity_survey.h"

#include "text/map_chars.h"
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
    // Read before observe(), which may change the depth; followed() tells an opening from a
    // closing by comparing the two.
    const int depth_before = context_.depth;
    const std::string_view trimmed = trim_line(line);
    if (context_.observe(trimmed)) {
        followed(depth_before);
        return;
    }
    // A pair with text after it still says what the entity is.
    if (context_.depth != 1) return;
    const std::optional<key_value_line> kv = read_leading_key_value(trimmed);
    if (!kv) return;
    note(facts_, kv->key, kv->value);
    if (!keep_class_.empty()) keys_.keys.push_back({std::string(kv->key), std::string(kv->value), lines_});
}

void entity_survey::opened()
{
    // Entities are stored as they close, so the number stored so far is the index of the one
    // opening now.
    keys_.index = entities_.size();
    keys_.open_line = lines_;
    keys_.keys.clear();
}

void entity_survey::closed()
{
    // Decided only here because the classname may come after other keys; index 0, the world, is
    // kept whatever its class.
    if (keys_.index != 0 && !same_letters(facts_.classname, keep_class_)) return;
    keys_.close_line = lines_;
    kept_.push_back(std::move(keys_));
}

std::vector<entity_facts> entity_survey::finish()
{
    // A map that ends inside an entity still yields that entity's facts.
    if (context_.depth > 0) {
        entities_.push_back(facts_);
        if (!keep_class_.empty()) closed();
    }
    return std::move(entities_);
}
