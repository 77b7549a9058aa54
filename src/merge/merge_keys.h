#pragma once

// The keys a merge must look after: names that connect entities, editor
// group and layer ids, and the texture-collection lists of a world.

#include <optional>
#include <string>
#include <string_view>

#include "text/map_syntax.h"

enum class key_role {
    other,
    gives_name, // gives its entity a name others may refer to
    refers,     // refers to a name
    own_model,  // "model" of a Version map: the entity's own name for its brushes, or a file
    editor_id,  // an editor's group or layer id, a whole number
    texture_collections, // a list of texture collections separated by ';'
};

// The table of merge keys. `plane_brushes`: the map is a Version map, where
// every entity has a "name".
//   gives_name: targetname; name (plane-brush maps)
//   refers:     target, target0, target1, … (any target followed by digits),
//               killtarget, pathtarget, deathtarget, combattarget, team, bind
//   own_model:  model (plane-brush maps)
//   editor_id:  _tb_id, _tb_group, _tb_layer
//   texture_collections: wad, _wad
key_role role_of(std::string_view key, bool plane_brushes);

// `list` with the entries of `more` it lacks, in order: texture
// collections separated by ';', empty entries left out.
std::string joined_list(const std::string& list, const std::string& more);

// "// entity N" or "// brush N": the number, or nothing.
std::optional<long long> numbered_comment(std::string_view line, std::string_view word);
