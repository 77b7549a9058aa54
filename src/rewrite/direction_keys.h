#pragma once

// Keys that hold a direction or an orientation, turned with the map:
//   angle, movedir       a yaw in degrees; -1 up, -2 down (not the cone width
//                        "angle" of a light that has mangle or target)
//   angles, mangle       pitch yaw roll (pitch positive down), of anything
//                        but a light
//   mangle of a light, _sunlight_mangle, _sun_mangle, _project_mangle
//                        yaw pitch roll (pitch positive up)
// A result is written exactly when it is a whole number of degrees, else
// with at most six decimals; a value its key cannot hold after the turn (a
// pitch that "angle" cannot say) is kept and reported.

#include <string_view>

#include "map/turn_matrix.h"
#include "text/byte_buffer.h"

enum class direction_result {
    not_a_direction, // the line holds no such key: nothing written
    unchanged,       // a light's cone width: it stays, nothing written
    turned,          // the line was written with the turned value
    kept,            // the key cannot hold the turned value: nothing written
};

// Writes `line` (without its line end) with its direction key turned.
// `light_with_cone`: the entity is a light with mangle or target, whose
// "angle" is a cone width.
direction_result turn_direction_key(std::string_view line, const turn_matrix& turn, bool light_with_cone,
                                    byte_buffer& out);
