#pragma once

// A prefab's text scaled by positive factors per axis, exactly: every
// coordinate the product of its text and the factor, textures scaled with
// the surfaces they lie on. The scale's signs are mirrors, which the
// prefab's placement turns with.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/decimal.h"

struct scale_outcome {
    std::vector<std::int64_t> kept_faces; // the lines of faces whose form cannot hold their texture scaled (their fields kept)
    std::int64_t plane_line = 0; // a plane brush under a non-uniform scale: refused
    std::int64_t long_line = 0;  // a product too long to write: refused
};

// `factors` are the scale's magnitudes on x, y and z ("2", "0.5"), not all 1.
scale_outcome scale_prefab(std::string_view text, const std::array<map_number, 3>& factors, std::string& scaled);
