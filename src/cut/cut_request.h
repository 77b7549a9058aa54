#pragma once

// The cut layer (src/cut/): keeping part of a map.

// What a cut keeps, as the command line asks for it.

#include <optional>
#include <string>
#include <string_view>

#include "map/geometry_bounds.h"

enum class cut_kind {
    none,
    only,      // --only=BOX: what lies wholly inside
    except,    // --except=BOX: what does not
    layer,     // --only-layer=NAME
    classname, // --only-class=GLOB
};

struct cut_request {
    cut_kind kind = cut_kind::none;
    geometry_bounds box; // only, except: in millionths, as given
    std::string name;    // layer: its name; classname: the glob
    std::string option;  // as typed, for messages and the plan's legend
    bool clip = false;   // --clip: brushes that cross the box are cut at its planes
    std::string clip_texture; // --clip-texture=NAME, or empty
};

// Reads "X1,Y1,Z1,X2,Y2,Z2": two opposite corners, whole or decimal numbers
// of at most six decimals, in any order. Nothing, with `why` set, for a box
// of other than six numbers or without extent on an axis.
std::optional<geometry_bounds> read_box(std::string_view text, std::string& why);

// Whether `name` matches the shell glob (*, ?, [...]), in any case.
bool glob_matches(std::string_view glob, std::string_view name);
