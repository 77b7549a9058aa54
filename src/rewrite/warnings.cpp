/*
 * Gathers what a run left unchanged or found odd and turns it into warnings. Reports from the
 * rewriter are tallied into run_warnings with the line they came from, the end of the map adds its
 * open braces, and the findings of a whole pass can be copied into another record. warning_entries
 * reads that record through five helpers, which add an entry only where there is something to
 * tell, and warning_message joins their texts into lines. The entries show the record as it
 * stands, so tallying has to be finished before they are asked for.
 */
#include "rewrite/warnings.h"

#include <vector>

void warning_tally::add(int n, std::int64_t line)
{
    // Reports carry zeros for whatever did not happen; without this test such a zero would set
    // first_line to a line where nothing was kept.
    if (n <= 0) return;
    if (count == 0) first_line = line;
    count += n;
}

// Called with the report of one stretch of the map and the line it is charged to. Each counter
// goes to its own tally, so a counter new to line_report needs a line here and one in
// add_map_findings.
void run_warnings::add(const line_report& report, std::int64_t line)
{
    groups.add(report.kept_groups, line);
    origins.add(report.kept_origins, line);
    transforms.add(report.kept_transforms, line);
    faces.add(report.kept_faces, line);
    // One entry for each report that kept faces, however many it counts: a report with kept_faces
    // 2 adds 2 to the faces tally but a single line here.
    if (report.kept_faces > 0) kept_face_lines.push_back(line);
    lowered_values.add(report.lowered_values, line);
    kept_directions.add(report.kept_directions, line);
    unread_directions.add(report.unread_directions, line);
    upright_yaws.add(report.upright_yaws, line);
}

// Despite its name this assigns and does not sum: a second call replaces what the first one
// brought. Fields not listed, such as offset_notes, renames and the cut counts, keep the values
// they had in this record, so a new finding made by a pass over the map must be added here or it
// is lost.
void run_warnings::add_map_findings(const run_warnings& pass)
{
    groups = pass.groups;
    origins = pass.origins;
    transforms = pass.transforms;
    faces = pass.faces;
    kept_face_lines = pass.kept_face_lines;
    lowered_values = pass.lowered_values;
    kept_directions = pass.kept_directions;
    unread_directions = pass.unread_directions;
    upright_yaws = pass.upright_yaws;
    open_braces = pass.open_braces;
    outer_open_line = pass.outer_open_line;
    // The one merge finding taken from the pass; the renames and world keys stay as this record
    // has them.
    foreign_references = pass.foreign_references;
}

// Takes the brace depth as it stands, so it belongs after the last line has been rewritten;
// earlier, every block still open would count as left open. A depth of 0 gives no warning,
// whatever outer_open_line holds.
void run_warnings::at_end(const map_context& context)
{
    open_braces = context.depth;
    outer_open_line = context.outer_open_line;
}

// Only exactly 1 takes the singular, so 0 gives "0 faces". Either form may be a longer phrase with
// its verb, as in "key value was" and "key values were", which lets callers keep number and verb
// in step.
std::string counted(std::int64_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

namespace {

warning_entry kept_entry(const run_warnings& w)
{
    struct kind {
        // A reference into the record passed in, so the table must not outlive the call.
        const warning_tally& tally;
        const char* one;
        const char* many;
    };
    const kind kinds[] = {{w.groups, "group", "groups"},
                          {w.origins, "origin value", "origin values"},
                          {w.transforms, "group transform", "group transforms"}};
    std::vector<std::string> parts;
    std::int64_t total = 0, first = 0;
    for (const kind& k : kinds) {
        if (k.tally.count == 0) continue;
        parts.push_back(counted(k.tally.count, k.one, k.many));
        // While total is 0 no tally has been taken yet and first holds no line, so the first tally
        // that counts sets it outright; later ones only lower it.
        if (total == 0 || k.tally.first_line < first) first = k.tally.first_line;
        total += k.tally.count;
    }
    // An entry with count 0 stands for "nothing kept"; the caller tests the count and drops it.
    if (parts.empty()) return {};
    std::string what = parts[0];
    // The last part is joined with "and", those before it with a comma: three parts read "2
    // groups, 1 origin value and 1 group transform", two have no comma.
    for (std::size_t i = 1; i < parts.size(); ++i) what += (i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return {"kept_values", total, first,
            what + (total == 1 ? " was not a point and was left unchanged" : " were not points and were left unchanged") +
                    " (first on line " + std::to_string(first) + ")"};
}

// A file as a message names it: quoted, but for standard input.
std::string named(const std::string& name) { return name == "standard input" ? name : "'" + name + "'"; }

// What the map held that was left, or nothing at all.
void add_map_entries(const run_warnings& w, std::vector<warning_entry>& entries)
{
    for (const std::string& note : w.offset_notes) entries.push_back({"offset_text_ignored", 1, 0, note});
    if (warning_entry kept = kept_entry(w); kept.count > 0) entries.push_back(kept);
    if (w.faces.count > 0)
        entries.push_back({"kept_texture_offsets", w.faces.count, w.faces.first_line,
                           counted(w.faces.count, "face", "faces") + (w.faces.count == 1 ? " kept its" : " kept their") +
                                   " texture offsets (first on line " + std::to_string(w.faces.first_line) +
                                   "; --json lists every one in kept_faces)"});
    // Here first_line is the line of the outermost open brace, the one to start looking from, and
    // the count is the depth at the end of the map.
    if (w.open_braces > 0)
        entries.push_back({"open_braces", w.open_braces, w.outer_open_line,
                           "the map ends inside " + counted(w.open_braces, "open brace", "open braces") +
                                   " (the outermost opened on line " + std::to_string(w.outer_open_line) + ")"});
    for (const std::string& name : w.binary_inputs)
        entries.push_back({"not_map_text", 1, 0,
                           "'" + name + "' does not look like map text (it holds a NUL byte in its first 64 KiB)"});
    if (w.lowered_values.count > 0)
        entries.push_back({"lowered_key_values", w.lowered_values.count, w.lowered_values.first_line,
                           counted(w.lowered_values.count, "key value was", "key values were") +
                                   " lowercased because their line holds a '(' (first on line " +
                                   std::to_string(w.lowered_values.first_line) + "); --keep-case keeps them"});
    // plane_faces is looked at only together with no_points. The two branches share one kind, so a
    // script sees no_points either way and only the text differs.
    if (w.no_points && w.plane_faces > 0)
        entries.push_back({"no_points", 1, 0,
                           "no points were found in the map, only " + counted(w.plane_faces, "plane", "planes") +
                                   ", which moved with the map; the summary line counts points only"});
    else if (w.no_points)
        entries.push_back({"no_points", 1, 0, "no points were found in the map"});
}

// Names and world keys a merge met.
void add_name_entries(const run_warnings& w, std::vector<warning_entry>& entries)
{
    if (!w.renames.empty()) {
        std::string list;
        // Pairs read "old to new" and are parted by commas: two renames give "a to b, c to d". An
        // empty list so far means this is the first pair.
        for (const auto& [from, to] : w.renames) list += (list.empty() ? "" : ", ") + from + " to " + to;
        entries.push_back({"renamed_names", static_cast<std::int64_t>(w.renames.size()), 0,
                           counted(static_cast<std::int64_t>(w.renames.size()), "name", "names") +
                                   " the base map uses too " + (w.renames.size() == 1 ? "was" : "were") +
                                   " renamed: " + list});
    }
    // Counts references, not names, so one name referred to three times counts as 3.
    if (w.foreign_references.count > 0)
        entries.push_back({"references_to_base", w.foreign_references.count, w.foreign_references.first_line,
                           counted(w.foreign_references.count, "reference", "references") +
                                   " to names only the base map defines would connect the maps (first on line " +
                                   std::to_string(w.foreign_references.first_line) + ")"});
    if (!w.differing_world_keys.empty()) {
        std::string keys;
        // Every key is quoted, and the separator brings the opening quote with it: "'a'" and then
        // "'a', 'b'".
        for (const std::string& key : w.differing_world_keys) keys += (keys.empty() ? "'" : ", '") + key + "'";
        const bool one = w.differing_world_keys.size() == 1;
        entries.push_back({"world_keys_differ", static_cast<std::int64_t>(w.differing_world_keys.size()), 0,
                           std::string(one ? "the world key " : "the world keys ") + keys +
                                   (one ? " differs" : " differ") +
                                   " between the two maps; the base map's value was kept"});
    }
}

// Keys that hold a direction, left as written by a turn.
void add_direction_entries(const run_warnings& w, std::vector<warning_entry>& entries)
{
    // The three tallies here all mean "left as written" but have different reasons and remedies,
    // so each has its own kind and text and they are not summed as in kept_entry.
    if (w.kept_directions.count > 0)
        entries.push_back({"kept_directions", w.kept_directions.count, w.kept_directions.first_line,
                           counted(w.kept_directions.count, "key that holds a direction was", "keys that hold a direction were") +
                                   " left as written: the key cannot hold the turned value; check their entities "
                                   "(first on line " + std::to_string(w.kept_directions.first_line) + ")"});
    if (w.unread_directions.count > 0)
        entries.push_back({"directions_unread", w.unread_directions.count, w.unread_directions.first_line,
                           counted(w.unread_directions.count, "key that holds a direction was",
                                   "keys that hold a direction were") +
                                   " left as written: what it means depends on keys of its entity that may come "
                                   "later, and standard input cannot be read ahead; give the map as a file "
                                   "(first on line " + std::to_string(w.unread_directions.first_line) + ")"});
    if (w.upright_yaws.count > 0)
        entries.push_back({"upright_yaws", w.upright_yaws.count, w.upright_yaws.first_line,
                           counted(w.upright_yaws.count, "\"angle\" was", "\"angle\" keys were") +
                                   " left as written: the turn points the entity up or down, which a yaw says as -1 "
                                   "or -2 only to movers (doors, plats, buttons); others would read it as a yaw "
                                   "(first on line " + std::to_string(w.upright_yaws.first_line) + ")"});
}

// What a merge added, joined or found overlapping, and brushes without volume.
void add_merge_entries(const run_warnings& w, std::vector<warning_entry>& entries)
{
    // Unlike the differing keys, these are shown with the values they brought, as "'key' 'value'".
    // The count is of keys, and no line is given.
    if (!w.added_world_keys.empty()) {
        std::string keys;
        for (const auto& [key, value] : w.added_world_keys)
            keys += (keys.empty() ? "'" : ", '") + key + "' '" + value + "'";
        const bool one = w.added_world_keys.size() == 1;
        entries.push_back({"world_keys_added", static_cast<std::int64_t>(w.added_world_keys.size()), 0,
                           std::string(one ? "the world key " : "the world keys ") + keys + " of " +
                                   named(w.merged_name) + " " + (one ? "was" : "were") + " added to the world of the base map " +
                                   named(w.base_name)});
    }
    if (!w.joined_lists.empty()) {
        std::string keys;
        for (const auto& [key, value] : w.joined_lists) keys += (keys.empty() ? "'" : ", '") + key + "' '" + value + "'";
        const bool one = w.joined_lists.size() == 1;
        entries.push_back({"world_lists_joined", static_cast<std::int64_t>(w.joined_lists.size()), 0,
                           "the texture collections of both maps were joined in the world " +
                                   std::string(one ? "key " : "keys ") + keys});
    }
    // The text names a line in each map, but an entry has room for one, so first_line holds the
    // line in the merged map.
    if (w.overlapping > 0)
        entries.push_back({"overlap", w.overlapping, w.overlap_line,
                           counted(w.overlapping, "brush or patch", "brushes and patches") +
                                   " of " + named(w.merged_name) + (w.overlapping == 1 ? " overlaps" : " overlap") +
                                   " those of the base map " + named(w.base_name) + " (first on line " +
                                   std::to_string(w.overlap_line) + " of " + named(w.merged_name) + ", line " +
                                   std::to_string(w.overlap_base_line) + " of " + named(w.base_name) + ")"});
    // The tally's line is where the first such brush ends, which is why the text says "first
    // ending on line". This one does not depend on a merge.
    if (w.empty_brushes.count > 0)
        entries.push_back({"brushes_without_volume", w.empty_brushes.count, w.empty_brushes.first_line,
                           counted(w.empty_brushes.count, "brush", "brushes") +
                                   (w.empty_brushes.count == 1 ? " encloses no volume and was counted by its points"
                                                               : " enclose no volume and were counted by their points") +
                                   " (first ending on line " +
                                   std::to_string(w.empty_brushes.first_line) + ")"});
}

} // namespace

namespace {

// Only the first of these findings has a line to name. The others are plain counts or a flag, so
// their first_line is 0.
void add_cut_entries(const run_warnings& w, std::vector<warning_entry>& entries)
{
    if (w.cut_unplaced.count > 0)
        entries.push_back({"cut_kept_unplaced", w.cut_unplaced.count, w.cut_unplaced.first_line,
                           counted(w.cut_unplaced.count, "entity", "entities") +
                                   " with neither brushes, patches nor an origin " +
                                   (w.cut_unplaced.count == 1 ? "was" : "were") + " kept by the cut (first on line " +
                                   std::to_string(w.cut_unplaced.first_line) + ")"});
    if (w.cut_thin > 0)
        entries.push_back({"cut_thin", w.cut_thin, 0,
                           counted(w.cut_thin, "piece", "pieces") + " of brushes the box cuts " +
                                   (w.cut_thin == 1 ? "was" : "were") + " thinner than 0.001 unit and left out"});
    // One flag speaks for all patches counted: they were either all kept or all left out. One
    // patch that was kept reads "1 patch crosses the box and was kept whole: patches are never
    // cut".
    if (w.cut_patches > 0)
        entries.push_back({"cut_patches", w.cut_patches, 0,
                           counted(w.cut_patches, "patch crosses", "patches cross") + " the box and " +
                                   (w.cut_patches == 1 ? "was" : "were") + (w.cut_patches_kept ? " kept" : " left out") +
                                   " whole: patches are never cut"});
    if (w.cut_empty)
        entries.push_back({"cut_empty", 1, 0, "the cut kept nothing but the world's keys (and entities that stand nowhere)"});
}

} // namespace

std::vector<warning_entry> warning_entries(const run_warnings& w)
{
    // The order of these calls is the order of the printed warnings. A run with no findings gets
    // an empty vector, and from it an empty message.
    std::vector<warning_entry> entries;
    add_cut_entries(w, entries);
    add_map_entries(w, entries);
    add_name_entries(w, entries);
    add_direction_entries(w, entries);
    add_merge_entries(w, entries);
    return entries;
}

std::string warning_message(const run_warnings& warnings)
{
    std::string text;
    // Only the text is printed; kind, count and first_line serve callers that read the entries
    // themselves.
    for (const warning_entry& e : warning_entries(warnings)) text += "mapshift: warning: " + e.text + "\n";
    return text;
}
