/*
 * Takes a prefab's text apart line by line and keeps its names from clashing with those already in
 * use. Splitting follows the brace depth and gathers each entity twice, whole and as pieces alone;
 * its closing brace decides which copy goes into the result. Renaming walks a list of entity
 * texts, such as the split gives, three times: to collect names, to choose new ones, and to write
 * them. The caller's `taken` set carries over from call to call, so a second placement of the same
 * prefab gets other names.
 */
#include "bake/prefab_pieces.h"

#include <optional>

#include "map/map_context.h"
#include "merge/merge_keys.h"
#include "text/map_syntax.h"

namespace {

// Calls f(line) for each line of the text, its line end included.
template <class F>
void each_line(std::string_view text, F f)
{
    // A last line without a line end still comes through: "a\nb" gives "a\n", then "b". Empty text
    // gives no call.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t nl = text.find('\n', at);
        const std::size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
        f(text.substr(at, next - at));
        at = next;
    }
}

std::string_view content_of(std::string_view line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return trim_line(line);
}

// One entity of the split, as its lines go by.
struct open_entity {
    std::string whole;  // its lines
    std::string pieces; // the lines of its pieces
    std::int64_t piece_count = 0;
    bool has_pieces = false;
    bool has_origin = false;
};

} // namespace

namespace {

// The entity's pieces join the prefab entity's; a point entity follows it
// whole, and so does a Version map's brush entity with an origin, whose
// brushes stand relative to it and move with it.
void close_entity(open_entity& entity, bool world, bool versioned, prefab_pieces& split)
{
    // Decided only at the close, since the origin key may stand after the brushes.
    const bool relative = versioned && entity.has_origin && entity.has_pieces && !world;
    if (!relative) {
        split.pieces += entity.pieces;
        split.piece_count += entity.piece_count;
        // The keys of the world and of a brush entity whose pieces were taken are dropped here.
        if (world || entity.has_pieces) return;
    }
    split.entities.push_back(std::move(entity.whole));
}

} // namespace

void split_prefab(std::string_view text, bool versioned, prefab_pieces& split)
{
    map_context context;
    open_entity entity;
    std::int64_t entities = 0;
    each_line(text, [&](std::string_view line) {
        // The depth on both sides of a line tells what it does: 0 to 1 opens an entity, 1 to 2
        // opens a piece, 2 to 1 closes the piece, 1 to 0 closes the entity.
        const int before = context.depth;
        ++context.lines;
        context.observe(content_of(line));
        if (before == 0 && context.depth == 1) {
            entity = open_entity{std::string(line), {}, 0, false, false};
            ++entities;
            return;
        }
        if (before == 0) return; // between entities: comments and the like
        entity.whole += line;
        if (before >= 2 || context.depth >= 2) {
            entity.pieces += line;
            if (before == 1) {
                ++entity.piece_count;
                entity.has_pieces = true;
            }
        } else if (before == 1 && context.depth == 1) {
            const std::optional<key_value_line> kv = read_key_value(content_of(line));
            if (!kv) return;
            if (kv->key == "origin") entity.has_origin = true;
            // The first entity counts as the world, whatever its classname; a key given twice
            // keeps its last value.
            if (entities == 1 && role_of(kv->key, versioned) == key_role::texture_collections)
                split.collections[std::string(kv->key)] = kv->value;
        } else if (before == 1 && context.depth == 0) {
            close_entity(entity, entities == 1, versioned, split);
        }
    });
}

namespace {

std::string first_free(const std::string& name, const std::set<std::string>& taken,
                       const std::set<std::string>& own)
{
    // With "door" and "door_2" in use, "door" becomes "door_3".
    for (long long n = 2;; ++n) {
        std::string candidate = name + "_" + std::to_string(n);
        if (!taken.count(candidate) && !own.count(candidate)) return candidate;
    }
}

// Calls f(key line, its parse) for each key line of the entities.
template <class F>
void each_key(std::vector<std::string>& entities, F f)
{
    for (std::string& entity : entities) {
        std::string changed;
        each_line(entity, [&](std::string_view line) {
            const std::optional<key_value_line> kv = read_leading_key_value(line);
            const std::string* replaced = kv ? f(*kv) : nullptr;
            if (replaced) changed += with_value(*kv, *replaced);
            else changed += line;
        });
        // Put in place only after the walk, since the lines and their parses view the old text.
        entity = std::move(changed);
    }
}

} // namespace

void rename_apart(std::vector<std::string>& entities, bool versioned, std::set<std::string>& taken)
{
    // References count even when no entity here gives the name: a new name equal to one would
    // catch that reference.
    std::set<std::string> own; // every name the entities give or refer to
    each_key(entities, [&](const key_value_line& kv) -> const std::string* {
        const key_role role = role_of(kv.key, versioned);
        if (role == key_role::gives_name || role == key_role::refers) own.emplace(kv.value);
        return nullptr;
    });
    std::map<std::string, std::string> renames;
    std::set<std::string> given;
    each_key(entities, [&](const key_value_line& kv) -> const std::string* {
        if (role_of(kv.key, versioned) != key_role::gives_name) return nullptr;
        const std::string name(kv.value);
        // `taken` grows only at the end, so a name repeated within these entities is no clash by
        // itself.
        if (taken.count(name) && !renames.count(name)) {
            std::string renamed = first_free(name, taken, own);
            own.insert(renamed);
            renames.emplace(name, std::move(renamed));
        }
        return nullptr;
    });
    // Needs the finished table, as a reference may stand before the entity that gives its name.
    each_key(entities, [&](const key_value_line& kv) -> const std::string* {
        const key_role role = role_of(kv.key, versioned);
        if (role != key_role::gives_name && role != key_role::refers && role != key_role::own_model) return nullptr;
        const auto renamed = renames.find(std::string(kv.value));
        if (role == key_role::gives_name) given.insert(renamed == renames.end() ? std::string(kv.value) : renamed->second);
        return renamed == renames.end() ? nullptr : &renamed->second;
    });
    taken.insert(given.begin(), given.end());
}
