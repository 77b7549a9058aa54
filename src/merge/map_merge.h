#pragma once

// The merge layer (src/merge/): one map merged into another.

// Merging a moved map (IN) into another (BASE): IN's world brushes go at the
// end of BASE's world entity, IN's other entities after BASE's, and nothing
// of one map connects to the other. Both maps are read twice: once to learn
// their forms, names, ids and world keys, once to write.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "io/line_reader.h"
#include "io/run_system.h"
#include "map/bounds.h"
#include "map/exact_bounds.h"
#include "rewrite/map_pass.h"
#include "rewrite/map_rewriter.h"
#include "rewrite/warnings.h"

class map_geometry;

enum class map_form { none, classic, axis, brush_primitives, plane_brushes };

const char* form_name(map_form form);

// What a first pass over a map learns for a merge.
struct merge_survey {
    map_form form = map_form::none;
    std::int64_t form_line = 0;   // the first line that shows the form
    map_form other_form = map_form::none; // a second form: the map mixes them
    std::int64_t other_form_line = 0;
    std::string version;          // N of a first line "Version N", or empty
    std::int64_t lf_lines = 0;
    std::int64_t crlf_lines = 0;
    bool ends_without_line_end = false;
    std::set<std::string> defined;  // names entities are given (and team names)
    std::set<std::string> referred; // names referred to
    std::set<std::string> world_names; // names the world entity gives itself
    long long highest_id = 0;       // editor group and layer ids: the highest
    std::optional<long long> lowest_id; // and the lowest, when there are any
    bool has_world = false;
    std::int64_t world_open_line = 0;
    std::int64_t world_last_key_line = 0; // 0 when the world has no keys
    std::int64_t world_close_line = 0;    // 0 when it never closes
    std::vector<std::pair<std::string, std::string>> world_keys; // in order
    std::int64_t world_brushes = 0;
    std::int64_t entities = 0;
    // The map's points where they stand (BASE only).
    bounds box = bounds_init();
    exact_bounds exact;
    std::int64_t out_of_range_line = 0; // a coordinate beyond 32 bits
    bool looks_binary = false;          // a NUL byte in the first 64 KiB
};

// Reads a map once. With `geometry`, let it take the map's lines; with
// `points` (BASE), also find its points' bounds; `also`, when given, is
// handed every line as well.
merge_survey survey_for_merge(line_reader& reader, map_geometry* geometry, bool points, line_listener* also = nullptr);

// Why two maps cannot be merged, or empty.
std::string merge_refusal(const merge_survey& base, const std::string& base_name, const merge_survey& in,
                          const std::string& in_name);

// What the merge decided from the two surveys.
struct merge_decisions {
    std::map<std::string, std::string> renames;                // IN's names that BASE uses too
    std::vector<std::pair<std::string, std::string>> new_keys; // IN's world keys BASE lacks
    std::map<std::string, std::string> collections;            // wad or _wad: the union
    std::vector<std::string> differing_keys;                   // world keys kept as BASE has them
    long long id_shift = 0;
    long long entity_shift = 0;      // added to IN's "// entity N"
    long long world_brush_shift = 0; // added to IN's world's "// brush N"
    std::string line_end; // BASE's convention for IN's lines, or empty to keep IN's
};

merge_decisions decide_merge(const merge_survey& base, const merge_survey& in);

// The map's line end where it keeps to one ("\n" or "\r\n"), else empty.
std::string uniform_line_end(const merge_survey& s);

struct merge_result {
    bool out_of_range = false;  // on in_line of IN
    std::int64_t in_line = 0;
    bool complete = false;      // IN was read to its end
    bool write_failed = false;
    std::string error;
    bounds box = bounds_init(); // IN's moved points
    rewrite_context context;    // IN's
    run_warnings warnings;      // IN's, and the merge's own
    std::vector<bool> inserted_pieces; // IN's pieces a bake put in
};

// Writes the merged map: BASE and IN are read from their beginnings again,
// IN rewritten as `settings` say. Their geometry, which must be given, takes
// IN's lines; the merge stops at its breach of a limit.
merge_result write_merge(line_reader& base_reader, line_reader& in_reader, const merge_survey& base,
                         const merge_survey& in, const merge_decisions& decisions, const pass_settings& settings);
