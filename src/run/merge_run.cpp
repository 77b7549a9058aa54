// Merging into a base map: placing beside it, the merged write, the overlap.

#include "run/map_run.h"

#include "merge/overlap.h"
#include "place/placement.h"

// --beside: the offset that puts the map (turned in place) against the base
// map's geometry on one side, GAP apart, centres lined up across (on the
// --center grid when given) and, unless placed above or below, floors level.
bool map_run::place_beside(const geometry_bounds& in, const geometry_bounds& base, rewrite_settings& settings)
{
    // When both maps are empty the message names the input. fail() has already finished the run
    // with status 2, so false only tells merge() to return status_.
    if (in.empty() || base.empty()) {
        fail(exit_usage, std::string("--beside needs geometry in both maps, and ") +
                                 (in.empty() ? input_name(command_.input_path) : command_.base_path) + " has none");
        return false;
    }
    // The box has to be turned before it is measured against the base map, because a quarter turn
    // swaps its extents. A box 256 long in x and 64 in y needs a different x offset once it is 64
    // long in x.
    geometry_bounds turned;
    if (!turned_in_place(settings.move.turn, in, turned)) return false;
    const offset64 offset = beside_offsets(turned, base, command_.beside->axis, command_.beside->side,
                                           command_.beside->gap, command_.center_grid.value_or(1));
    // Two results come from the offset: applied is the user's offsets plus what --beside adds, so
    // 0,0,16 with 512,0,0 gives 512,0,16; translation is worked out from applied, the turn and the
    // point it goes about, and is what the write adds.
    int_triple applied, translation;
    if (!add_offsets(command_.offsets, offset, applied) ||
        !turn_translation(settings.move.turn, about_, applied, translation)) {
        fail(exit_usage, "the offsets given plus those --beside adds, " + triple_text(command_.offsets) + " + " +
                                 offset_text(offset) + ", are outside the signed 32-bit range");
        return false;
    }
    report_.beside = int_triple{static_cast<std::int32_t>(offset[0]), static_cast<std::int32_t>(offset[1]),
                                static_cast<std::int32_t>(offset[2])};
    report_.offsets_applied = applied;
    // settings is merge()'s own copy, so every later step that uses it, from the write to the
    // overlap search and the picture, sees this translation in place of the earlier offsets.
    report_.translation = settings.move.offsets = translation;
    system_.print_err("mapshift: --beside adds " + offset_text(offset) + "; moving by " + triple_text(applied) + "\n");
    return true;
}

// Brushes and patches of the merged map that overlap the base map's: a
// warning, the report, and red in the picture.
void map_run::note_overlap(map_geometry& moved, map_geometry& base, const rewrite_settings& settings)
{
    // A copy, so that the boxes inside moved stay as read. Each is turned and then offset, in that
    // order: with no turn and an x offset of 512, a piece from 0 to 64 is compared as 512 to 576.
    // The base map's boxes are used as they are.
    std::vector<piece_box> landed = moved.pieces();
    for (piece_box& p : landed) p.box = settings.move.turn.apply(p.box).moved(settings.move.offsets);
    const overlap found = find_overlap(landed, base.pieces());
    report_.overlapping = warnings_.overlapping = found.count;
    report_.overlap_box = found.box;
    warnings_.overlap_line = found.first_line;
    warnings_.overlap_base_line = found.first_base_line;
    // Index i means the same piece in found, landed and moved.pieces(), which holds as long as
    // landed is neither sorted nor filtered before the search.
    for (std::size_t i = 0; i < found.moved_overlapping.size(); ++i)
        if (found.moved_overlapping[i]) moved.mark(i);
    for (std::size_t i = 0; i < found.base_overlapping.size(); ++i)
        if (found.base_overlapping[i]) base.mark(i);
}

// Surveys the base map, settles whether and where the input can go into it, then rewinds both
// files and leaves the writing to write_merged(). The input was surveyed by the caller, and
// in_found is its box before the move. Helpers that return false have already finished the run,
// hence the returns of status_.
int map_run::merge(platform::file& input, const platform::file_state& before, const rewrite_settings& settings,
                   const merge_survey& in, const geometry_bounds& in_found)
{
    std::string error;
    platform::file base_file;
    platform::file_state base_before;
    if (command_.base_path == "-") return fail(exit_usage, "--into needs the base map as a file, not standard input");
    if (!system_.open_input(command_.base_path, "base map", base_file, base_before, error)) return fail(error);
    // A pipe can be opened but not rewound, and the base map is read once for its survey and once
    // more for the write.
    if (!base_before.regular)
        return fail(exit_usage, "--into reads the base map twice, and '" + command_.base_path + "' can be read only once");
    const bool drawn = !command_.plan_path.empty();
    map_geometry base_geometry(drawn, true);
    // No move is set on this geometry: the base map stays where it is, so the limit is held
    // against its coordinates as written.
    if (command_.limit) base_geometry.watch_limit(*command_.limit);
    merge_survey base;
    {
        line_reader base_reader(base_file);
        base = survey_for_merge(base_reader, &base_geometry, true);
        if (!base_reader.error().empty()) return fail("cannot read base map '" + command_.base_path + "': " + base_reader.error());
    }
    // Asked before the survey's findings are used, so an interrupted run ends with the signal's
    // status, such as 130 for SIGINT (128 + 2), and not with a complaint about the map.
    if (platform::stop_request()) return stop();
    if (base.out_of_range_line)
        return fail(command_.base_path + ":" + std::to_string(base.out_of_range_line) +
                    ": a coordinate is outside the signed 32-bit range");
    if (const std::string refusal = merge_refusal(base, command_.base_path, in, command_.input_path); !refusal.empty())
        return fail(refusal);
    // What a bake puts in keeps its names clear of the base map's too.
    if (command_.bake && !plan_prefabs(in, &base)) return status_;
    report_.base_path = command_.base_path;
    report_.base_exact = base.exact;
    report_.base_geometry = base_geometry.bounds();
    if (base.looks_binary) warnings_.binary_inputs.push_back(command_.base_path);
    // settings is const and holds the move before --beside; place_beside() replaces the offsets in
    // this copy.
    rewrite_settings placed = settings;
    if (command_.beside && !place_beside(in_found, base_geometry.bounds(), placed)) return status_;
    // The breach was found during the survey but is acted on only now, since the picture needs the
    // final offsets. It still comes before write_merged() opens the output.
    if (base_geometry.breach()) {
        // The picture shows the base map beyond the limit, and the map where it would go.
        if (!input.rewind(error)) return fail("cannot read the maps again: " + error);
        line_reader in_reader(input);
        map_geometry geometry(drawn);
        geometry.set_move(placed.move.turn, placed.move.offsets);
        return fail_beyond_limit_drawn(in_reader, geometry, &base_geometry, placed);
    }
    // The surveys have read through both files, so the write pass would find nothing left in them
    // without this.
    if (!input.rewind(error) || !base_file.rewind(error)) return fail("cannot read the maps again: " + error);
    return write_merged({input, before}, {base_file, base_before}, in, base, base_geometry, placed);
}

// The merged map written, both maps read again from their starts.
int map_run::write_merged(const opened_map& in_map, const opened_map& base_map, const merge_survey& in,
                          const merge_survey& base, map_geometry& base_geometry, const rewrite_settings& placed)
{
    std::string error;
    platform::file& input = in_map.file;
    platform::file& base_file = base_map.file;
    const bool drawn = !command_.plan_path.empty();
    // Decided from the two surveys alone, so every rename is known before the first line is
    // written.
    const merge_decisions decisions = decide_merge(base, in);
    // A dry run opens no output and hands the pass a null one below; the rest of the pass goes
    // ahead, so it can still fail on range or limit.
    if (!command_.dry_run && !output_->open(command_.output_path, error)) return fail(error);

    map_geometry geometry(drawn, true);
    geometry.set_move(placed.move.turn, placed.move.offsets);
    if (command_.limit) geometry.watch_limit(*command_.limit);
    pass_settings in_settings;
    in_settings.rewrite = placed;
    in_settings.output = command_.dry_run ? nullptr : output_.get();
    if (command_.json || system_.wants_report()) in_settings.exact = &report_.exact_after;
    in_settings.geometry = &geometry;
    in_settings.splices = command_.cut.kind != cut_kind::none ? &cut_.splices : &bake_.splices;
    line_reader base_reader(base_file);
    line_reader in_reader(input);
    merge_result merged = write_merge(base_reader, in_reader, base, in, decisions, in_settings);
    // Recorded before any of the exits below, so that the report of a failed or interrupted run
    // still says how far the pass got.
    report_.after = merged.box;
    report_.tally = merged.context.tally;
    report_.geometry_before = geometry.bounds();
    note_reading(merged.context, merged.complete);
    for (const auto& [from, to] : decisions.renames) report_.renames.emplace_back(from, to);
    if (platform::stop_request()) return stop();
    if (merged.write_failed) return fail(merged.error);
    if (merged.out_of_range) return fail_out_of_range(merged.in_line);
    if (geometry.breach()) return fail_beyond_limit_drawn(in_reader, geometry, &base_geometry, placed);
    warnings_.add_map_findings(merged.warnings);
    note_decisions(decisions);
    // Has to come before view_of(): the marks it sets on the pieces are what the picture shows in
    // red.
    note_overlap(geometry, base_geometry, placed);
    note_findings(merged.box, geometry);

    const std::string read_error = in_reader.error().empty() ? base_reader.error() : in_reader.error();
    // Compares each file with its state when opened and the bytes read since, so it has to run
    // while both are still open. After a read error it is skipped, and that error is reported
    // instead.
    const bool changed = read_error.empty() && (input_changed(input, in_map.before, in_reader.bytes_read()) ||
                                                input_changed(base_file, base_map.before, base_reader.bytes_read()));
    input.close(error);
    base_file.close(error);
    if (!read_error.empty()) return fail("cannot read the maps: " + read_error);
    if (changed) return fail("input '" + command_.input_path + "' or base map '" + command_.base_path +
                             "' changed while it was read; run again once they are stable");
    plan_view view = view_of(geometry, &base_geometry, placed);
    // view keeps a pointer into merged, so the picture must be written before this function
    // returns.
    if (command_.bake) view.baked = &merged.inserted_pieces;
    view_cut(view);
    return write_outputs(view);
}

// What the merge decided, for the warnings.
void map_run::note_decisions(const merge_decisions& decisions)
{
    // Copies the report's list, so write_merged() must fill report_.renames before it calls this.
    warnings_.renames = report_.renames;
    warnings_.differing_world_keys = decisions.differing_keys;
    warnings_.added_world_keys = decisions.new_keys;
    for (const auto& [key, list] : decisions.collections) warnings_.joined_lists.emplace_back(key, list);
    warnings_.merged_name = input_name(command_.input_path);
    warnings_.base_name = command_.base_path;
}
