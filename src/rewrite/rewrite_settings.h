#pragma once

// What a rewrite is asked to do, and what one line of it reports: the types
// the rewriter and the writers below it share.

#include "texture/axis_rule.h"
#include "map/bounds.h"
#include "map/entity_survey.h"
#include "map/map_context.h"
#include "map/map_move.h"
#include "map/turn_matrix.h"
#include "text/int_triple.h"
#include "text/parsed_line.h"
#include "text/plane_distance.h"

#include <string>
#include <vector>

class exact_bounds;
class map_geometry;

// What the rewriter carries from one line to the next: where the line
// stands in the map, and room it reuses from line to line.
struct rewrite_context : map_context {
    plane_scratch scratch;
    parsed_line parsed;       // the line the general route reads
    bool parsed_as_read = false; // `parsed` is the last line as read (not rewound)
    std::string winding_room; // a line rewound under a mirror
    std::int64_t entities_left_out = 0; // entities of the input a cut left out so far
};

struct rewrite_settings {
    // What the rewrite does: the move (on both routes), and how text and
    // textures follow it.
    map_move move;
    bool keep_case = false;
    bool texture_lock = false;
    axis_rule classic_axes = axis_rule::largest; // for texture lock on classic faces
    // What was read ahead: each entity's facts in file order (for keys that
    // hold directions). Where there are none, or an entity lies beyond
    // them, the keys whose meaning depends on it are kept and reported.
    const std::vector<entity_facts>* entities = nullptr;
};

// What follows a rewrite as it goes, apart from what it is asked to do:
// the summary's bounds always, the others when set.
struct rewrite_measures {
    bounds& box; // every point as written, by the integers around it
    // Every moved coordinate as written (the fast route keeps whole
    // numbers' bounds, the general route the text it writes).
    exact_bounds* exact = nullptr;
    // Every line as it is rewritten (and the points the fast route has
    // read, so that they are not read twice); the rewrite stops after a
    // line that puts the geometry beyond its limit.
    map_geometry* geometry = nullptr;
};

// What one line left unmoved, or could not move.
struct line_report {
    int kept_groups = 0;     // groups that look like data but are not a known form
    int kept_origins = 0;    // origin values that are not three numbers
    int kept_transforms = 0; // group transforms that are not sixteen numbers
    int kept_faces = 0;      // faces whose texture offsets texture lock could not set
    int lowered_values = 0;  // a key value lowered because its line holds a '('
    int kept_directions = 0; // a key holding a direction that a turn left as written
    int unread_directions = 0; // such a key kept because its entity could not be read ahead
    int upright_yaws = 0;      // a yaw the turn points up or down, kept: only movers read that
    bool out_of_range = false;

    bool says_anything() const
    {
        return kept_groups | kept_origins | kept_transforms | kept_faces | lowered_values | kept_directions |
               unread_directions | upright_yaws;
    }
};
