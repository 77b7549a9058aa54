#pragma once

// What a turn must know of each entity before it reaches the entity's keys,
// which may come in any order: what kind of entity it is, and which keys
// decide what its other keys mean.

#include <string>
#include <string_view>
#include <vector>

#include "map/map_context.h"

struct entity_facts {
    std::string classname;
    bool light = false;    // its classname starts with "light"
    bool cone = false;     // it has "mangle" or "target": a light's "angle" is then its cone's width
    bool axis_key = false; // it has "rotation", "light_rotation" or "angles": its light vectors are its own
    bool parallel = false; // "parallel" "1": its "light_center" is a world direction
    bool spawnflags = false; // it has "spawnflags"
};

// Learns each entity's facts from the map's lines, given in order.
class entity_survey {
public:
    // The map's next line, without its line end. Once the first line is
    // known, face and comment lines (most of a map) neither open nor close
    // a block nor hold a key, and a lone brace only opens or closes one:
    // those are dealt with here at once.
    void note_line(std::string_view line)
    {
        if (context_.seen_content && !line.empty()) {
            const char c = line[0];
            if (c == '(' || (c == '/' && line.size() > 1 && line[1] == '/')) return;
            if ((c == '{' || c == '}') && (line.size() == 1 || (line.size() == 2 && line[1] == '\r'))) {
                const int depth_before = context_.depth;
                context_.observe_brace(c);
                followed(depth_before);
                return;
            }
        }
        note_other_line(line);
    }
    // The facts of every entity, in the map's order.
    std::vector<entity_facts> finish();
    // As the lines go: whether they stand inside an entity, and the facts
    // of the entities closed so far.
    bool inside() const { return context_.depth > 0; }
    const std::vector<entity_facts>& done() const { return entities_; }

private:
    void note_other_line(std::string_view line);
    // A line that took the depth from `depth_before` to where it is.
    [[gnu::always_inline]] void followed(int depth_before)
    {
        if (depth_before == 0 && context_.depth == 1) facts_ = entity_facts{};
        if (depth_before == 1 && context_.depth == 0) entities_.push_back(facts_);
    }

    map_context context_;
    entity_facts facts_;
    std::vector<entity_facts> entities_;
};
