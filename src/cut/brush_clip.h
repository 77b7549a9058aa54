#pragma once

// A brush cut at a box's planes: the part inside it, or the parts outside
// it (each a brush of its own), written in the brush's own face form. A cut
// only adds faces: each new face lies on a plane of the box, its points the
// box's corners (or, for plane brushes, the plane itself), so every
// coordinate written is one of the box's or one of the brush's own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "map/exact_brush.h"
#include "map/geometry_bounds.h"

struct clip_request {
    geometry_bounds box;      // in world coordinates
    bool keep_inside = true;  // --only keeps the inside, --except the outside
    std::string texture;      // --clip-texture, or empty: the nearest face's
    micro_point origin{};     // the entity's origin, where its plane brushes stand relative to it
    bool relative = false;
};

struct clip_result {
    bool crosses = false;     // the box's planes pass through the brush's solid
    std::string text;         // the brush's pieces, each its lines (nothing when none is left)
    std::vector<geometry_bounds> pieces; // where each stands
    std::int64_t thin = 0;    // pieces thinner than the least thickness, left out
};

// Within this of a plane, in units, a corner computed in floating point may
// lie on either side of it: there a brush's exact planes decide. Corners
// are measured within a thousandth of a unit of where they lie.
inline constexpr double exact_doubt = 0.01;

// Pieces thinner than this, in units, are left out: exact cuts can leave needles.
inline constexpr double least_thickness = 0.001;

// `brush`: its lines, from its opening brace to its closing one, each with
// its line end.
clip_result clip_brush(std::string_view brush, const clip_request& request);

// Where the brush stands against `request.box`, exactly; nothing when its
// numbers cannot be held exactly or its planes enclose no volume.
std::optional<box_place> place_brush(std::string_view brush, const clip_request& request);
