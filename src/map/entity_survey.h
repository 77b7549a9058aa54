#pragma once

// What a turn must know of each entity before it reaches the entity's keys,
// which may come in any order: what kind of entity it is, and which keys
// decide what its other keys mean.

#include <string>
#include <vector>

#include "platform/platform.h"

struct entity_facts {
    std::string classname;
    bool light = false;    // its classname starts with "light"
    bool cone = false;     // it has "mangle" or "target": a light's "angle" is then its cone's width
    bool axis_key = false; // it has "rotation", "light_rotation" or "angles": its light vectors are its own
    bool parallel = false; // "parallel" "1": its "light_center" is a world direction
};

// Reads a whole regular file once and goes back to its start. False, with
// `error` set (empty on a stop request), when it could not be read.
bool survey_entities(platform::file& input, std::vector<entity_facts>& entities, std::string& error);
