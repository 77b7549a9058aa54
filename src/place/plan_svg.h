#pragma once

#include <optional>
#include <string>

#include "map/geometry_bounds.h"
#include "map/map_geometry.h"
#include "text/int_triple.h"

struct plan_view {
    const map_geometry& plan;
    const map_geometry* base = nullptr; // drawn in grey instead of the map before the move
    int_triple translation;             // where the turned map is shifted to: p lands at turn·p + translation
    geometry_bounds before;             // bounds of the geometry before and after (the base's, in a merge)
    geometry_bounds after;
    std::optional<std::int32_t> limit;  // drawn as a square (and lines in the side view) when given
    std::string map_name{};             // for the legend
    std::string base_name{};
    std::string move_text{};            // what was done: "moved by (64, -32, 16)"
    std::optional<limit_breach> breach{}; // the first piece beyond the limit, labelled
    const std::vector<bool>* baked = nullptr; // the plan's pieces a bake put in, drawn in their own colour
    // A cut: the whole map as read (drawn in grey before the move, so that
    // what the cut left out shows there alone), and its box, dashed.
    const map_geometry* whole = nullptr;
    std::optional<geometry_bounds> cut_box{};
    std::string cut_text{}; // the cut as typed, for the legend
};

// The plan picture: the map seen from above (x to the right, y up) and from
// the side (x to the right, z up, on the same x scale), before the move in
// grey and after it in colour, pieces beyond the limit or overlapping the
// base map in red, pieces baked from prefab entities in green; the origin's axes, a grid with its coordinates, the limit
// and a legend that names the files, the colours and the move. The same map
// and move always give the same bytes.
std::string plan_svg(const plan_view& view);
