#pragma once

// What a run did, for the JSON report (--json).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bake/prefab_bake.h"
#include "cut/cut_plan.h"
#include "map/bounds.h"
#include "map/exact_bounds.h"
#include "map/geometry_bounds.h"
#include "map/map_context.h"
#include "map/map_geometry.h"
#include "map/turn_matrix.h"
#include "place/placement.h"
#include "rewrite/warnings.h"
#include "text/int_triple.h"

struct about_point {
    turn_matrix turn;
    int_triple about;
};

// What a cut asked for and did.
struct cut_summary {
    cut_request request;
    cut_counts kept, left_out;
    std::int64_t unplaced = 0;
    std::int64_t clipped = 0, thin = 0, crossing_patches = 0; // with --clip
};

struct run_report {
    std::string input_path;
    std::string output_path;
    bool dry_run = false;
    std::string plan_path;
    int_triple offsets_given;
    std::optional<offset64> center_offsets; // added by --center
    std::optional<int_triple> beside;       // added by --beside
    int_triple offsets_applied;
    // --rotate and --mirror: the turn and the point it goes about; every
    // point p then lands at turn·p + translation.
    std::optional<about_point> turn;
    int_triple translation;
    bounds after = bounds_init();     // the integers enclosing the points, after the move
    exact_bounds exact_after;         // the points' extremes as written, after the move
    geometry_bounds geometry_before;  // the map's geometry before the move
    map_tally tally;
    // Whether the counts and bounds cover the whole map: a failed run may
    // stop reading early, after `lines_read` lines.
    bool complete = true;
    std::int64_t lines_read = 0;
    std::vector<warning_entry> warnings;
    std::vector<std::int64_t> kept_faces; // the lines of faces whose texture lock kept their fields
    std::optional<std::int32_t> limit;
    std::optional<limit_breach> breach;
    std::string base_path; // --into
    exact_bounds base_exact;
    geometry_bounds base_geometry;
    std::vector<std::pair<std::string, std::string>> renames;
    std::optional<cut_summary> cut;  // --only, --except, --only-layer, --only-class
    bool bake = false;               // --bake was given
    std::vector<baked_entity> baked; // what it baked
    std::int64_t overlapping = 0; // pieces of the moved map that overlap the base map's
    geometry_bounds overlap_box;
    int exit_status = 0;
    std::string error; // the failure's message, or empty
};

// The report as one JSON object on one line, line end included.
std::string report_json(const run_report& report);
