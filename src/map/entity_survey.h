#pragma once

// What a turn must know of each entity before it reaches the entity's keys,
// which may come in any order: whether it is a light whose "angle" is the
// width of its cone (a light with "mangle" or "target").

#include <string>
#include <vector>

#include "platform/platform.h"

// Reads a whole regular file once and goes back to its start. False, with
// `error` set (empty on a stop request), when it could not be read.
bool survey_cone_lights(platform::file& input, std::vector<bool>& cone_lights, std::string& error);
