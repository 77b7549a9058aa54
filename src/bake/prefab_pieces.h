#pragma once

// A placed prefab's text, split as a bake puts it in the map: the brushes
// and patches of all its entities go into the prefab entity, its point
// entities after it, and its world's texture collections join the map's.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct prefab_pieces {
    std::string pieces; // every brush and patch block, with its braces
    std::int64_t piece_count = 0;
    std::vector<std::string> entities; // each point entity's lines (or relative brush entity's), braces included
    std::map<std::string, std::string> collections; // the world's wad and _wad lists
};

// Splits the text. A Version map's brush entity with an origin, whose
// brushes stand relative to it, follows as an entity of its own.
void split_prefab(std::string_view text, bool versioned, prefab_pieces& split);

// Renames the names the entities give that `taken` holds (names in use
// around them) to the first free "name_N", their references following, and
// adds the names they end with to `taken`.
void rename_apart(std::vector<std::string>& entities, bool versioned, std::set<std::string>& taken);
