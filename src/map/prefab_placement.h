#pragma once

// Where a prefab entity puts its prefab: p -> M·S·p + origin, read from the
// entity's keys, exactly or not at all.

#include <array>
#include <string>
#include <string_view>

#include "map/map_move.h"

// The keys as the entity holds them; a missing key is empty.
struct prefab_keys {
    std::string angles; // _external_map_angles: "pitch yaw roll"
    std::string angle;  // _external_map_angle: a yaw, when angles is missing or all zero
    std::string scale;  // _external_map_scale: "x y z", or one number for all three
    std::string origin; // origin
};

// Where the keys put the prefab: p -> placement.turn·(scale·p) +
// placement.offsets, the turn a quarter-turn matrix that also mirrors where
// the scale is negative, `scale` the scale's sizes on x, y and z as
// written without their signs ("1" where it is 1, missing or 0), the
// offsets whole numbers. False, with `why` saying which key and why, when
// they describe something that cannot be placed exactly.
bool read_prefab_placement(const prefab_keys& keys, map_move& placement, std::array<std::string, 3>& scale,
                           std::string& why);

// The quarter turns of an angle in degrees written as `text`: false unless
// it is a whole multiple of 90.
bool quarter_turns_of(std::string_view text, int& quarter_turns);
