#pragma once

// The bake layer (src/bake/): prefab entities resolved into the map.

// Baking a map's prefab entities (classname misc_external_map): each gets
// its prefab's brushes and patches placed by its keys, exactly; the
// prefab's point entities follow it, renamed apart; its keys become those
// of the entity the prefab stands for. The map's own pass does the writing:
// the bake only says what to change at which of its lines.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "map/entity_survey.h"
#include "map/geometry_bounds.h"
#include "map/map_move.h"
#include "merge/map_merge.h"
#include "platform/platform.h"
#include "rewrite/map_pass.h"

inline constexpr const char* prefab_classname = "misc_external_map";

// Opens a prefab file for reading; false with `error` set to the system's
// reason alone.
using prefab_opener = std::function<bool(const std::string& path, platform::file& file, std::string& error)>;

// What the bake knows of a map whose prefab entities it bakes.
struct bake_source {
    std::string path;                       // where prefabs it names are looked for first: its folder
    std::string name;                       // for messages
    const std::vector<kept_entity>* kept;   // its world's and its prefab entities' keys
    const merge_survey* survey;             // its form, names and line ends
    std::vector<std::string> chain;         // the maps it is baked into, outermost first, itself last
    bool keep_case = false;                 // the run's --keep-case, for the prefabs' lines too
    const merge_survey* beside = nullptr;   // a map it will be merged into, whose names are kept clear of too
};

struct baked_entity {
    std::int64_t line = 0; // the entity's opening line
    std::string file;      // the prefab file as found
    map_move placement;
    std::array<std::string, 3> scale{"1", "1", "1"}; // its sizes on x, y, z; the placement mirrors its signs
    std::int64_t pieces = 0;
    std::int64_t entities = 0;
    std::int64_t kept_faces = 0; // faces whose texture fields could not be locked, kept
};

struct bake_plan {
    std::vector<line_splice> splices; // ordered by line, then by kind
    std::vector<baked_entity> baked;  // in the map's order
    // Entities whose classname the bake changes: (index in the map's order, new classname).
    std::vector<std::pair<std::size_t, std::string>> classnames;
    geometry_bounds added; // of what is put in, where it stands before the run's move
    // The world's texture-collection lists once the prefabs' join them.
    std::vector<std::pair<std::string, std::string>> world_lists;
};

// Reads every prefab the map names, and theirs, and plans the bake. False,
// with `error` naming the map's line and why, when one cannot be baked
// exactly.
bool plan_bake(const bake_source& map, const prefab_opener& open, bake_plan& plan, std::string& error);
