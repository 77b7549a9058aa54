#pragma once

// What the plan picture shows, gathered from the input map as it is read:
// one footprint per brush and patch, one dot per point entity. The picture
// itself is drawn by plan_svg.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "footprint.h"
#include "map_context.h"

class map_plan {
public:
    // Takes note of whole lines of the input, in order.
    void take(std::string_view lines);

    // Outlines of brushes and patches before the move, seen from above.
    const std::vector<std::vector<point2>>& outlines() const { return outlines_; }
    // Point entities before the move.
    const std::vector<point2>& dots() const { return dots_; }
    // Brushes whose planes enclose no volume (drawn from their points), and
    // the line that closes the first.
    std::int64_t empty_brushes() const { return empty_brushes_; }
    std::int64_t first_empty_line() const { return first_empty_line_; }

private:
    void take_line(std::string_view line);
    void face_line(std::string_view content);
    void close_brush();
    void close_entity();

    map_context context_;
    std::vector<half_space> planes_;  // of the brush being read
    std::vector<point2> brush_points_; // its points, for a brush without volume
    bool in_patch_ = false;
    bool entity_has_brush_ = false;
    bool entity_has_origin_ = false;
    vec3d entity_origin_{};
    std::vector<std::vector<point2>> outlines_;
    std::vector<point2> dots_;
    std::int64_t empty_brushes_ = 0;
    std::int64_t first_empty_line_ = 0;
};
