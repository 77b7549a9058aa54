/*
 * Plans how a map's prefab entities give way to the contents of the map files they name; the
 * result is a set of line splices and totals in a bake_plan, not a rewritten map. A bake_run takes
 * the kept entities in order: it opens the prefab, surveys it, bakes the prefabs nested in it
 * through an inner bake_run, reads it again with those splices applied, then scales, moves, splits
 * and renames the text. Taken names and collected lists are shared by the entities of one run. The
 * lists join the world after the last entity, and only then are the splices sorted. The first
 * failure ends the run.
 */
#include "bake/prefab_bake.h"

#include <algorithm>
#include <set>

#include "bake/prefab_pieces.h"
#include "io/line_reader.h"
#include "io/text_sink.h"
#include "map/map_geometry.h"
#include "bake/prefab_scale.h"
#include "map/prefab_placement.h"
#include "merge/merge_keys.h"
#include "texture/axis_rule_survey.h"
#include "text/decimal_arithmetic.h"
#include "text/map_chars.h"

namespace {

// What a prefab's first reading learns: its form and names, each entity's
// facts and the keys of its own prefab entities, its axis rule.
class prefab_survey : public line_listener {
public:
    // The classname must be set before the first line is noted, because the inner bake works from
    // the entities kept during this reading.
    prefab_survey() { entities.keep_keys(prefab_classname); }
    void lines_read(std::string_view lines) override
    {
        for_each_line(lines, [this](std::string_view line) {
            entities.note_line(line);
            axis_rule.note_line(line);
        });
    }

    entity_survey entities;
    axis_rule_survey axis_rule;
};

// Both slash styles and a drive letter count on every platform, so "C:rooms.map" is absolute too.
// The size test keeps path[1] inside the string.
bool is_absolute(const std::string& path)
{
    return path.starts_with('/') || path.starts_with('\\') || (path.size() > 1 && path[1] == ':');
}

// The keys of a prefab entity that the bake reads or changes.
struct instance_keys {
    prefab_keys placement;
    std::string file;
    // Stays in force when _external_map_classname is missing or empty.
    std::string classname = "func_group";
    // Zero means the entity has no such key, and add_splices then leaves that splice out; the same
    // holds for origin_line.
    std::int64_t classname_line = 0;
    std::int64_t origin_line = 0;
    std::vector<std::int64_t> dropped; // the _external_map* lines
};

// When a classname, origin or placement key is repeated, the last one counts. The lines to drop
// are gathered for each occurrence.
instance_keys keys_of(const kept_entity& entity)
{
    instance_keys k;
    for (const key_at_line& key : entity.keys) {
        if (key.key == "classname") k.classname_line = key.line;
        else if (key.key == "origin") {
            k.placement.origin = key.value;
            k.origin_line = key.line;
        }
        // The prefix alone decides what is dropped, so a key such as _external_map_note goes too,
        // although nothing reads it.
        if (!key.key.starts_with("_external_map")) continue;
        k.dropped.push_back(key.line);
        if (key.key == "_external_map") k.file = key.value;
        else if (key.key == "_external_map_angles") k.placement.angles = key.value;
        else if (key.key == "_external_map_angle") k.placement.angle = key.value;
        else if (key.key == "_external_map_scale") k.placement.scale = key.value;
        else if (key.key == "_external_map_classname" && !key.value.empty()) k.classname = key.value;
    }
    return k;
}

// One map's bake, the prefabs it names read in turn.
class bake_run {
public:
    bake_run(const bake_source& map, const prefab_opener& open, bake_plan& plan)
        : map_(map), open_(open), plan_(plan)
    {
        // Names that are only referred to are taken as well: a prefab entity that kept such a name
        // would become the target of a reference that was never meant for it.
        for (const std::string& name : map.survey->defined) taken_.insert(name);
        for (const std::string& name : map.survey->referred) taken_.insert(name);
        if (map.beside) {
            taken_.insert(map.beside->defined.begin(), map.beside->defined.end());
            taken_.insert(map.beside->referred.begin(), map.beside->referred.end());
        }
        if (uniform_line_end(*map.survey) == "\r\n") line_end_ = "\r\n";
    }

    bool bake(std::string& error)
    {
        for (const kept_entity& entity : *map_.kept) {
            // Entity 0 is the world, kept for its keys and not as a prefab to bake.
            if (entity.index == 0) continue;
            if (!bake_entity(entity, error)) {
                // Each nesting level puts its own place in front, so a fault two levels down reads
                // "outer.map:12: inner.map:3: ...".
                error = map_.name + ":" + std::to_string(entity.open_line) + ": " + error;
                return false;
            }
        }
        // This has to come before the sort, since it adds splices near the top of the map.
        join_collections();
        // Splices on one line go by kind, and equal ones keep the order they were added in. Two
        // new world keys inserted after the same opening line therefore stay in the order of
        // collections_.
        std::stable_sort(plan_.splices.begin(), plan_.splices.end(), [](const line_splice& a, const line_splice& b) {
            return a.line != b.line ? a.line < b.line : a.how < b.how;
        });
        return true;
    }

private:
    bool bake_entity(const kept_entity& entity, std::string& error)
    {
        const instance_keys keys = keys_of(entity);
        if (keys.file.empty()) {
            error = "the prefab entity names no map file in _external_map";
            return false;
        }
        baked_entity baked{entity.open_line, {}, {}, {}, 0, 0, 0};
        if (!read_prefab_placement(keys.placement, baked.placement, baked.scale, error)) return false;
        prefab_pieces pieces;
        if (!place_prefab(keys.file, baked, pieces, error)) return false;
        rename_apart(pieces.entities, !map_.survey->version.empty(), taken_);
        // The first list for a key is joined to the empty string that operator[] creates.
        for (const auto& [key, list] : pieces.collections) collections_[key] = joined_list(collections_[key], list);
        baked.pieces = pieces.piece_count;
        baked.entities = static_cast<std::int64_t>(pieces.entities.size());
        add_splices(entity, keys, pieces);
        plan_.classnames.emplace_back(entity.index, keys.classname);
        plan_.baked.push_back(std::move(baked));
        return true;
    }

    // The prefab found, read and placed; its text split into `pieces`.
    bool place_prefab(const std::string& file, baked_entity& baked, prefab_pieces& pieces, std::string& error)
    {
        platform::file input;
        if (!open_prefab(file, input, baked.file, error)) return false;
        // The test must come before read_placed, which bakes nested prefabs and would recurse
        // without end on a cycle. The file found is compared through same_file, not by the text of
        // the key. With a chain of a.map and b.map, a return to a.map reports "a.map -> b.map ->
        // a.map".
        for (const std::string& outer : map_.chain) {
            if (!platform::same_file(outer, baked.file)) continue;
            error = "prefab '" + file + "' is baked into itself:";
            for (const std::string& link : map_.chain) error += " " + link + " ->";
            error += " " + baked.file;
            return false;
        }
        std::string text;
        if (!read_placed(input, baked, text, error)) return false;
        split_prefab(text, !map_.survey->version.empty(), pieces);
        return true;
    }

    // Looks beside the map first, then in the working directory.
    bool open_prefab(const std::string& file, platform::file& input, std::string& found, std::string& error)
    {
        std::vector<std::string> places;
        const std::size_t folder = platform::file_name_start(map_.path);
        // For the map "maps/a.map", "rooms/b.map" is tried as "maps/rooms/b.map" and then as
        // written. An absolute path, or a map path without a folder, leaves one place.
        if (!is_absolute(file) && folder > 0) places.push_back(map_.path.substr(0, folder) + file);
        places.push_back(file);
        std::string why;
        for (const std::string& place : places) {
            if (!open_(place, input, why)) continue;
            found = place;
            return true;
        }
        error = why;
        if (places.size() > 1) error += " (looked for '" + places[0] + "' first)";
        return false;
    }

    // The prefab read once for what it is, then again with its own prefabs
    // baked, then scaled, then placed by the entity's move with its
    // textures locked.
    bool read_placed(platform::file& input, baked_entity& baked, std::string& text, std::string& error)
    {
        line_reader reader(input);
        prefab_survey survey;
        const merge_survey form = survey_for_merge(reader, nullptr, false, &survey);
        std::vector<entity_facts> facts = survey.entities.finish();
        // The rewind runs only if the reading went well, so error holds its message exactly when
        // reader.error() is empty.
        if (!reader.error().empty() || !input.rewind(error)) {
            error = "cannot read prefab '" + baked.file + "': " + (reader.error().empty() ? error : reader.error());
            return false;
        }
        if (const std::string refusal = merge_refusal(*map_.survey, map_.name, form, baked.file); !refusal.empty()) {
            // Relies on the refusal starting with "cannot merge": those words are cut off and the
            // rest follows "cannot bake".
            error = "cannot bake" + refusal.substr(std::string_view("cannot merge").size());
            return false;
        }
        // The prefab's file serves as the inner map's path, so its own prefabs are looked for
        // beside it and not beside the outer map. The inner source points into survey and form,
        // which must outlive the nested run.
        bake_source inner{baked.file, baked.file, &survey.entities.kept(), &form, map_.chain, map_.keep_case, nullptr};
        inner.chain.push_back(baked.file);
        bake_plan nested;
        if (!bake_run(inner, open_, nested).bake(error)) return false;

        // This pass applies the nested splices but sets no move: scaling has to come first, or the
        // entity's offset would be scaled along with the prefab.
        pass_settings own;
        own.rewrite.keep_case = map_.keep_case;
        own.rewrite.entities = &facts;
        own.splices = &nested.splices;
        text_sink sink;
        own.output = &sink;
        line_reader again(input);
        const pass_result read = run_pass(again, own);
        if (read.end != pass_end::done || !again.error().empty()) {
            error = "cannot read prefab '" + baked.file + "': " + again.error();
            return false;
        }
        std::string prefab = std::move(sink.text);
        // scaled() returns early when all sizes are 1, which would leave the kept lines of the
        // previous prefab to be counted for this one.
        kept_.clear();
        if (!scaled(baked, prefab, error)) return false;
        return placed(baked, prefab, survey.axis_rule.rule(), text, error);
    }

    // The prefab scaled by the sizes of the entity's scale, when they are not all 1.
    bool scaled(baked_entity& baked, std::string& prefab, std::string& error)
    {
        std::array<map_number, 3> factors;
        bool unit = true;
        for (std::size_t i = 0; i < 3; ++i) {
            read_number(baked.scale[i], factors[i]);
            unit = unit && plain_decimal(factors[i]) == "1";
        }
        if (unit) return true;
        std::string scaled_text;
        const scale_outcome outcome = scale_prefab(prefab, factors, scaled_text);
        if (outcome.plane_line || outcome.long_line) {
            // The sum names the failing line as long as only one of the two is set, the other
            // adding 0.
            error = "prefab '" + baked.file + "' line " + std::to_string(outcome.plane_line + outcome.long_line) + ": " +
                    (outcome.plane_line ? "a scale that differs between axes cannot keep plane brushes exact"
                                        : "a scaled number would be too long to write");
            return false;
        }
        // Scaling keeps the line count, so these numbers still fit the text that placed() reads.
        kept_ = outcome.kept_faces;
        prefab = std::move(scaled_text);
        return true;
    }

    bool placed(baked_entity& baked, const std::string& prefab, axis_rule rule, std::string& text, std::string& error) const
    {
        // The facts from the first reading no longer fit, since the nested splices may have added
        // or dropped lines, so they are gathered afresh.
        entity_survey entities;
        for_each_line(prefab, [&](std::string_view line) { entities.note_line(line); });
        const std::vector<entity_facts> facts = entities.finish();
        pass_settings settings;
        settings.rewrite.move = baked.placement;
        settings.rewrite.keep_case = map_.keep_case;
        settings.rewrite.texture_lock = true;
        settings.rewrite.classic_axes = rule;
        settings.rewrite.entities = &facts;
        text_sink sink;
        settings.output = &sink;
        const pass_result placed = rewrite_text(prefab, settings);
        if (placed.end == pass_end::out_of_range) {
            error = "prefab '" + baked.file + "': a placed coordinate is outside the signed 32-bit range";
            return false;
        }
        // A face the scale kept may be one the lock keeps too: each counts once.
        std::set<std::int64_t> kept(kept_.begin(), kept_.end());
        kept.insert(placed.warnings.kept_face_lines.begin(), placed.warnings.kept_face_lines.end());
        baked.kept_faces = static_cast<std::int64_t>(kept.size());
        text = std::move(sink.text);
        return true;
    }

    // The entity itself stays under its new classname: the loose pieces go before its closing
    // line, inside it, and the prefab's other entities follow after it.
    void add_splices(const kept_entity& entity, const instance_keys& keys, const prefab_pieces& pieces)
    {
        using kind = line_splice::kind;
        std::vector<line_splice>& s = plan_.splices;
        if (keys.classname_line) s.push_back({keys.classname_line, kind::set_value, keys.classname, {}});
        // The inserted text already stands in map coordinates, so the old origin must not offset
        // it again.
        if (keys.origin_line) s.push_back({keys.origin_line, kind::set_value, "0 0 0", {}});
        for (const std::int64_t line : keys.dropped) s.push_back({line, kind::drop, {}, {}});
        const std::int64_t close = entity.close_line;
        if (!pieces.pieces.empty() && close) s.push_back({close, kind::before, with_line_end(pieces.pieces), {}});
        std::string entities;
        for (const std::string& e : pieces.entities) entities += e;
        if (!entities.empty() && close) {
            // The facts are taken after the line ends are converted, so they describe the lines
            // exactly as inserted.
            entity_survey facts;
            entities = with_line_end(entities);
            for_each_line(entities, [&](std::string_view line) { facts.note_line(line); });
            s.push_back({close, kind::after, entities, facts.finish()});
        }
        map_geometry geometry;
        // The loose pieces have no braces of their own, so they are wrapped as one entity before
        // the geometry reads them.
        geometry.note_lines("{\n" + pieces.pieces + "}\n" + entities);
        geometry.finish();
        plan_.added.include(geometry.bounds());
    }

    // The map's line end, where it keeps to one, for every inserted line.
    std::string with_line_end(std::string text) const
    {
        if (line_end_.empty()) return text;
        std::string converted;
        converted.reserve(text.size() + text.size() / 16);
        for (std::size_t at = 0; at < text.size();) {
            std::size_t nl = text.find('\n', at);
            if (nl == std::string::npos) nl = text.size();
            std::size_t end = nl;
            // Dropping the old CR keeps "a\r\n" from becoming "a\r\r\n". A last line without LF
            // gets no line end.
            if (end > at && text[end - 1] == '\r') --end;
            converted.append(text, at, end - at);
            if (nl < text.size()) converted += line_end_;
            at = nl + 1;
        }
        return converted;
    }

    // The prefabs' wad lists join the map's world's.
    void join_collections()
    {
        using kind = line_splice::kind;
        const kept_entity* world = nullptr;
        for (const kept_entity& entity : *map_.kept)
            if (entity.index == 0) world = &entity;
        if (!world) return;
        for (const auto& [key, list] : collections_) {
            const key_at_line* own = nullptr;
            for (const key_at_line& k : world->keys)
                if (k.key == key) own = &k;
            plan_.world_lists.emplace_back(key, own ? joined_list(own->value, list) : list);
            // The joined list is reported in any case, but the world's line is rewritten only if
            // the prefabs added something to it.
            if (own && joined_list(own->value, list) != own->value)
                plan_.splices.push_back({own->line, kind::set_value, joined_list(own->value, list), {}});
            if (!own)
                plan_.splices.push_back(
                    {world->open_line, kind::after, "\"" + key + "\" \"" + list + "\"" + (line_end_.empty() ? "\n" : line_end_), {}});
        }
    }

    const bake_source& map_;
    const prefab_opener& open_;
    bake_plan& plan_;
    std::set<std::string> taken_;
    std::vector<std::int64_t> kept_; // lines of the prefab being placed whose faces its scale kept
    std::map<std::string, std::string> collections_;
    // Empty unless the map keeps to CRLF; inserted text then goes in with the line ends it has.
    std::string line_end_;
};

} // namespace

// On false, plan may already hold entries from entities baked before the failing one, and they are
// not taken back.
bool plan_bake(const bake_source& map, const prefab_opener& open, bake_plan& plan, std::string& error)
{
    return bake_run(map, open, plan).bake(error);
}
