#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "map/map_context.h"
#include "rewrite/rewrite_settings.h"

// How often something was left unchanged, and the first line it happened on.
struct warning_tally {
    std::int64_t count = 0;
    std::int64_t first_line = 0;

    void add(int n, std::int64_t line);
};

struct run_warnings {
    warning_tally groups;
    warning_tally origins;
    warning_tally transforms;
    warning_tally faces;
    std::vector<std::int64_t> kept_face_lines; // every face texture lock kept, by its line
    warning_tally lowered_values; // key values lowered because their line holds a '('
    warning_tally kept_directions; // direction keys a turn left as written
    warning_tally unread_directions; // kept: their entity could not be read ahead (standard input)
    warning_tally upright_yaws;      // yaws of entities that are no movers, which a turn points up or down
    int open_braces = 0;               // left open at the end of the map
    std::int64_t outer_open_line = 0;
    // What the run as a whole found.
    std::vector<std::string> offset_notes; // offsets read although text followed them
    std::vector<std::string> binary_inputs; // inputs with a NUL byte early on, by name
    bool no_points = false;
    std::int64_t plane_faces = 0; // with no_points: the planes, which moved all the same
    warning_tally empty_brushes; // brushes whose planes enclose no volume
    // Merging (--into):
    std::vector<std::pair<std::string, std::string>> renames; // IN's names the base map uses too
    warning_tally foreign_references;                         // IN's references to names only the base defines
    std::vector<std::string> differing_world_keys;            // kept as the base map has them
    std::vector<std::pair<std::string, std::string>> added_world_keys; // IN's world keys the base lacked
    std::vector<std::pair<std::string, std::string>> joined_lists; // world keys whose lists were joined, as written
    std::string merged_name; // IN and BASE as the command line names them, for the warnings
    std::string base_name;
    std::int64_t overlapping = 0;      // IN's brushes and patches overlapping BASE's
    std::int64_t overlap_line = 0;     // the first of them, in IN
    std::int64_t overlap_base_line = 0; // and one of BASE's it overlaps
    // Cutting (--only, --except, --only-layer, --only-class):
    warning_tally cut_unplaced; // entities with neither pieces nor an origin, kept
    bool cut_empty = false;     // nothing but the world's keys was kept
    std::int64_t cut_thin = 0;  // --clip: pieces too thin to keep, left out
    std::int64_t cut_patches = 0; // --clip: patches across the box, which are never cut
    bool cut_patches_kept = false; // and whether they were kept (--except) or left out (--only)

    void add(const line_report& report, std::int64_t line);
    // What a pass over the map found, the run's own findings kept.
    void add_map_findings(const run_warnings& pass);
    void at_end(const map_context& context);
};

// One warning: a name scripts may rely on, how many and where first (0:
// nowhere in particular), and its text.
struct warning_entry {
    std::string kind;
    std::int64_t count = 0;
    std::int64_t first_line = 0;
    std::string text;
};

// Every warning the run has, in the order they are printed.
std::vector<warning_entry> warning_entries(const run_warnings& warnings);

// "1 face", "2 faces".
std::string counted(std::int64_t n, const char* one, const char* many);

// The run's warning lines, line ends included; empty when there is nothing to say.
std::string warning_message(const run_warnings& warnings);
