#pragma once

// What a turn must know of each entity before it reaches the entity's keys,
// which may come in any order: what kind of entity it is, and which keys
// decide what its other keys mean.

#include <cstdint>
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

// A key line of an entity, as read.
struct key_at_line {
    std::string key;
    std::string value;
    std::int64_t line = 0;
};

// An entity whose keys were all kept (see entity_survey::keep_keys).
struct kept_entity {
    std::size_t index = 0; // in the map's order, the world 0
    std::int64_t open_line = 0;
    std::int64_t close_line = 0; // 0 when it never closes
    std::vector<key_at_line> keys;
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
        ++lines_;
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

    // From now on, the keys of the world entity and of every entity whose
    // classname is `classname` (in any case) are kept, with their lines.
    void keep_keys(std::string classname) { keep_class_ = std::move(classname); }
    const std::vector<kept_entity>& kept() const { return kept_; }

private:
    void note_other_line(std::string_view line);
    // A line that took the depth from `depth_before` to where it is.
    [[gnu::always_inline]] void followed(int depth_before)
    {
        if (depth_before == 0 && context_.depth == 1) {
            facts_ = entity_facts{};
            if (!keep_class_.empty()) opened();
        }
        if (depth_before == 1 && context_.depth == 0) {
            entities_.push_back(facts_);
            if (!keep_class_.empty()) closed();
        }
    }
    // An entity opened or closed while keys are kept.
    void opened();
    void closed();

    map_context context_;
    std::int64_t lines_ = 0;
    entity_facts facts_;
    std::vector<entity_facts> entities_;
    std::string keep_class_; // empty: no keys kept
    kept_entity keys_;       // the open entity's keys, while they are kept
    std::vector<kept_entity> kept_;
};
