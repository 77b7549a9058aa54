#pragma once

#include <string>

#include "map/axis_rule.h"
#include "platform/platform.h"

// Reads a whole regular file once before it is moved, and goes back to its
// start. The compilers of maps that hold patchDef2, patchDef3 or brushDef
// blocks pick a classic face's texture axes by the margin rule; those of
// other maps by the largest component. False, with `error` set (empty on a
// stop request), when the file could not be read.
bool survey_axis_rule(platform::file& input, axis_rule& rule, std::string& error);
