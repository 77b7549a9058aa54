#pragma once

// Keys that hold a direction or an orientation, turned with the map:
//   angle, movedir       a yaw in degrees; -1 up, -2 down (not the cone width
//                        "angle" of a light that has mangle or target)
//   angles, mangle       pitch yaw roll (pitch positive down), of anything
//                        but a light
//   mangle of a light, _sunlight_mangle, _sun_mangle, _project_mangle
//                        yaw pitch roll (pitch positive up)
//   rotation, light_rotation
//                        a 3x3 matrix whose rows are the forward, left and
//                        up axes: each row turns; under a mirror the left
//                        row is negated too, as no rotation mirrors
//   light_target, light_up, light_right, light_start, light_end,
//   light_center, light_radius
//                        vectors and extents in the light's own axes: a light
//                        with an axis key keeps them (the key turns); else
//                        they turn, light_radius's extents trade places; the
//                        light_center of a parallel light always turns
//   spawnflags of func_rotating, func_door_rotating, func_bobbing
//                        the axis they spin or bob about (default z); where
//                        the key is missing and the turn takes z elsewhere,
//                        it is added after the classname line
// An angle that is an input angle, perhaps negated, plus whole quarter
// turns is written exactly, with the input's digits (unchanged, its text);
// any other with at most six decimals. A value its key cannot hold after
// the turn (a pitch that "angle" cannot say) is kept and reported.

#include <string_view>

#include "map/entity_survey.h"
#include "map/turn_matrix.h"
#include "text/byte_buffer.h"

// Whether the line starts with one of the keys above (or another that a
// turn would have to turn: the quick look before a line is read as a pair).
bool holds_a_direction_key(const char* begin, const char* end);

enum class direction_result {
    not_a_direction, // the line holds no such key: nothing written
    unchanged,       // a light's cone width: it stays, nothing written
    turned,          // the line was written with the turned value
    kept,            // the key cannot hold the turned value: nothing written
    unread,          // what the key means depends on its entity, which is not known: nothing written
    upright,         // a yaw of an entity that is no mover, which the turn points up or down: nothing written
};

// Writes `line` (without its line end) with its direction key turned, as
// what is known of its entity says; a line added after it ends with `eol`,
// the line's own line end. Without `entity` (the map could not be read
// ahead), keys whose meaning depends on their entity are kept.
direction_result turn_direction_key(std::string_view line, std::string_view eol, const turn_matrix& turn,
                                    const entity_facts* entity, byte_buffer& out);
