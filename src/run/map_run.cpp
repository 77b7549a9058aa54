#include "run/map_run.h"

#include <algorithm>

#include "io/safe_output.h"
#include "merge/overlap.h"
#include "place/placement.h"
#include "run/run_plan.h"

run_report report_for(const command_line& command)
{
    run_report report;
    report.input_path = command.input_path;
    report.output_path = command.output_path;
    report.dry_run = command.dry_run;
    report.plan_path = command.plan_path;
    report.offsets_given = report.offsets_applied = report.translation = command.offsets;
    report.limit = command.limit;
    report.bake = command.bake;
    return report;
}

// The move: p -> turn·(p - about) + about + offsets, the offsets being
// those given plus what --center adds to centre `found`, the geometry the
// survey read (for --center and --about=center). Sets the settings' turn
// and translation.
bool map_run::place(const geometry_bounds& found, rewrite_settings& settings)
{
    settings.move.turn = command_.turn;
    about_ = command_.about_center ? rounded_centre(found) : command_.about;
    const int_triple& about = about_;
    int_triple applied = command_.offsets, translation;
    // With --beside the map is placed against the base map (in merge());
    // --center then gives only the grid its centres line up on.
    if (command_.center_grid && !command_.beside) {
        geometry_bounds turned;
        if (!turned_in_place(settings.move.turn, found, turned)) return false;
        const offset64 center = center_offsets(turned, *command_.center_grid);
        if (!add_offsets(command_.offsets, center, applied)) {
            fail(exit_usage, "the offsets given plus those --center adds, " + triple_text(command_.offsets) + " + " +
                                     offset_text(center) + ", are outside the signed 32-bit range");
            return false;
        }
        report_.center_offsets = center;
        system_.print_err("mapshift: --center adds " + offset_text(center) + "; moving by " + triple_text(applied) +
                          "\n");
    }
    if (!turn_translation(settings.move.turn, about, applied, translation)) return fail_turn(about);
    report_.offsets_applied = applied;
    report_.translation = settings.move.offsets = translation;
    if (command_.transformed) report_.turn = about_point{settings.move.turn, about};
    return true;
}

// The bounds turned in place, about the point turns go about; false, having
// failed, when that leaves 32 bits.
bool map_run::turned_in_place(const turn_matrix& turn, const geometry_bounds& b, geometry_bounds& turned)
{
    int_triple in_place;
    if (!turn_translation(turn, about_, {0, 0, 0}, in_place)) return fail_turn(about_);
    turned = turn.apply(b).moved(in_place);
    return true;
}

bool map_run::fail_turn(const int_triple& about)
{
    fail(exit_usage, "turning about " + triple_text(about) +
                             " with these offsets moves points by more than the signed 32-bit range allows");
    return false;
}

// --limit with the map going to standard output: checked on a first pass,
// before anything is written.
bool map_run::check_limit_first(platform::file& input, const rewrite_settings& settings)
{
    line_reader reader(input);
    map_geometry checked;
    checked.set_move(settings.move.turn, settings.move.offsets);
    checked.watch_limit(*command_.limit);
    if (command_.cut.kind != cut_kind::none || command_.bake) {
        // What is checked is what will be written: the map as cut or baked.
        pass_settings check;
        check.rewrite = settings;
        check.geometry = &checked;
        check.splices = command_.bake ? &bake_.splices : &cut_.splices;
        run_pass(reader, check);
    } else {
        geometry_pass(reader, checked);
    }
    if (checked.breach()) {
        report_.breach = checked.breach();
        report_.geometry_before = checked.bounds();
        report_.complete = false;
        return false;
    }
    return read_again(reader, input);
}

// After a first pass: back to the input's start, or false having failed
// (unless a stop was asked for, which the caller answers).
bool map_run::read_again(const line_reader& reader, platform::file& input)
{
    std::string error;
    if (reader.error().empty() && !platform::stop_request() && input.rewind(error)) return true;
    if (!platform::stop_request())
        fail("cannot read input '" + command_.input_path + "': " + (error.empty() ? reader.error() : error));
    return false;
}

// The run's own findings, once the map went through.
void map_run::note_findings(const bounds& moved, const map_geometry& geometry)
{
    warnings_.no_points = moved.points == 0;
    if (warnings_.no_points) warnings_.plane_faces = report_.tally.planes;
    warnings_.empty_brushes.add(static_cast<int>(geometry.empty_brushes()), geometry.first_empty_line());
}

// The picture, then the map: if the picture cannot be written, the map is
// not replaced.
int map_run::write_outputs(const plan_view& view)
{
    std::string error;
    if (!write_picture(view, error)) {
        output_->abandon();
        return fail(error);
    }
    if (!command_.dry_run && !output_->commit(error)) return fail(error);
    return finish(0);
}

bool map_run::write_picture(const plan_view& view, std::string& error)
{
    if (command_.plan_path.empty()) return true;
    const std::unique_ptr<output_sink> file = system_.new_output();
    return file->open(command_.plan_path, error) && file->write(plan_svg(view), error) && file->commit(error);
}

// The picture of a move, base map or not.
plan_view map_run::view_of(const map_geometry& geometry, const map_geometry* base, const rewrite_settings& settings)
{
    plan_view view{geometry, base, settings.move.offsets, base ? base->bounds() : geometry.bounds(),
                   settings.move.turn.apply(geometry.bounds()).moved(settings.move.offsets), command_.limit};
    view.map_name = input_name(command_.input_path);
    view.base_name = command_.base_path;
    view.move_text = "moved by " + triple_text(report_.offsets_applied);
    if (report_.turn) {
        std::string typed;
        for (const std::string& option : command_.turn_options) typed += (typed.empty() ? "" : " ") + option;
        view.move_text = typed + " about " + triple_text(report_.turn->about) + ", then " + view.move_text;
    }
    if (!report_.offsets_given.x && !report_.offsets_given.y && !report_.offsets_given.z && report_.beside)
        view.move_text += " (beside the base map)";
    return view;
}

// A run that fails its limit still draws, when asked, where the map would
// land: the rest of the map is read for its geometry (nothing is written).
int map_run::fail_beyond_limit_drawn(line_reader& reader, map_geometry& geometry, const map_geometry* base,
                                     const rewrite_settings& settings)
{
    const limit_breach breach = *(base && base->breach() ? base->breach() : geometry.breach());
    if (!command_.plan_path.empty()) {
        while (std::optional<padded_lines> block = reader.next_lines()) geometry.note_lines(*block);
        geometry.finish();
        plan_view view = view_of(geometry, base, settings);
        view.breach = breach;
        std::string error;
        if (!platform::stop_request() && !write_picture(view, error)) {
            output_->abandon();
            return fail(error);
        }
    }
    const bool of_base = base && base->breach();
    return fail_beyond_limit(breach, of_base ? command_.base_path : command_.input_path, of_base ? "the base map" : "");
}

int map_run::move(platform::file& input, const platform::file_state& before, const rewrite_settings& settings)
{
    std::string error;
    if (!command_.dry_run && !output_->open(command_.output_path, error)) return fail(error);
    line_reader reader(input);
    map_geometry geometry(!command_.plan_path.empty());
    geometry.set_move(settings.move.turn, settings.move.offsets);
    if (command_.limit) geometry.watch_limit(*command_.limit);
    pass_settings main;
    main.rewrite = settings;
    if (command_.json || system_.wants_report()) main.exact = &report_.exact_after;
    main.output = command_.dry_run ? nullptr : output_.get();
    main.geometry = wants_geometry() ? &geometry : nullptr;
    main.hold_entities = !settings.move.turn.identity() && !settings.entities;
    main.splices = command_.cut.kind != cut_kind::none ? &cut_.splices : &bake_.splices;
    const pass_result moved = run_pass(reader, main);
    report_.after = moved.box;
    report_.tally = moved.context.tally;
    report_.geometry_before = geometry.bounds();
    note_reading(moved.context, moved.end == pass_end::done);
    switch (moved.end) {
    case pass_end::done: break;
    case pass_end::stopped: return stop();
    case pass_end::write_failed: return fail(moved.error);
    case pass_end::out_of_range: return fail_out_of_range(moved.context.lines);
    case pass_end::limit_exceeded: return fail_beyond_limit_drawn(reader, geometry, nullptr, settings);
    }
    warnings_.add_map_findings(moved.warnings);
    if (moved.looks_binary) warnings_.binary_inputs.push_back(input_name(command_.input_path));
    note_findings(moved.box, geometry);

    const std::string read_error = reader.error();
    const bool changed = read_error.empty() && input_changed(input, before, reader.bytes_read());
    input.close(error);
    if (platform::stop_request()) return stop();
    if (!read_error.empty()) return fail("cannot read input '" + input_name(command_.input_path) + "': " + read_error);
    if (changed) return fail("input '" + command_.input_path + "' changed while it was read; run again once it is stable");
    plan_view view = view_of(geometry, nullptr, settings);
    if (command_.bake) view.baked = &moved.inserted_pieces;
    view_cut(view);
    return write_outputs(view);
}

// The picture must never be written over a map of the run: refused before
// anything is read or written. Empty when the picture has a file of its own.
std::string plan_clash(const command_line& command, bool map_on_stdout)
{
    const std::string& plan = command.plan_path;
    if (plan.empty()) return {};
    if (plan == "-")
        return map_on_stdout ? "--plan=- and the map cannot both go to standard output; give the picture a file" : "";
    const std::pair<const std::string*, const char*> maps[] = {
        {&command.input_path, "the input map"}, {&command.output_path, "the output map"}, {&command.base_path, "the base map"}};
    for (const auto& [path, role] : maps) {
        if (path->empty() || *path == "-" || !platform::same_file(plan, *path)) continue;
        return "--plan=" + plan + " names " + role + " '" + *path + "'; give the picture a file of its own";
    }
    return {};
}

// The one reading of the input before it is written: what the survey
// needs and, for a merge, what the merge must know of it. False, having
// failed or stopped, when it could not be read.
bool map_run::survey(platform::file& input, input_survey& survey, merge_survey& in)
{
    std::string error;
    if (!command_.base_path.empty() || command_.bake) {
        line_reader reader(input);
        in = survey_for_merge(reader, survey.needs().geometry ? &survey.geometry : nullptr, false, &survey);
        error = reader.error();
        if (error.empty() && !platform::stop_request()) input.rewind(error);
    } else if (survey.needs().any()) {
        read_survey(input, survey, error);
    }
    if (platform::stop_request()) {
        status_ = stop();
        return false;
    }
    if (error.empty()) return true;
    fail("cannot read input '" + command_.input_path + "': " + error);
    return false;
}

// The prefab entities the survey found, planned for the write: each
// prefab read, placed and split. False, having failed, when one cannot be.
bool map_run::bake(const input_survey& found, merge_survey& in)
{
    prefabs_ = found.prefabs();
    if (!plan_prefabs(in, nullptr)) return false;
    for (const auto& [index, classname] : bake_.classnames) {
        if (index >= entities_.size()) continue;
        entities_[index].classname = classname;
        entities_[index].light = classname.starts_with("light");
    }
    for (const baked_entity& b : bake_.baked)
        system_.print_err("mapshift: baked '" + b.file + "' at line " + std::to_string(b.line) + ": " +
                          counted(b.pieces, "piece", "pieces") + ", " + counted(b.entities, "entity", "entities") +
                          (b.kept_faces ? "; " + counted(b.kept_faces, "face kept its", "faces kept their") +
                                              " texture fields, which their form cannot hold placed"
                                        : std::string()) +
                          "\n");
    report_.baked = bake_.baked;
    // A merge takes the map's world keys as baked.
    for (const auto& baked_list : bake_.world_lists) {
        auto own = std::find_if(in.world_keys.begin(), in.world_keys.end(),
                                [&](const auto& k) { return k.first == baked_list.first; });
        if (own == in.world_keys.end()) in.world_keys.push_back(baked_list);
        else own->second = baked_list.second;
    }
    return true;
}

// The bake planned for the map, the names it gives kept clear of
// `beside`'s too when the map is to be merged into that one.
bool map_run::plan_prefabs(const merge_survey& in, const merge_survey* beside)
{
    const bake_source map{command_.input_path, input_name(command_.input_path), &prefabs_, &in,
                          {command_.input_path}, command_.keep_case, beside};
    bake_ = {};
    std::string error;
    if (plan_bake(map, [this](const std::string& path, platform::file& file, std::string& why) {
            platform::file_state state;
            return system_.open_input(path, "prefab", file, state, why);
        }, bake_, error))
        return true;
    fail(error);
    return false;
}

// A cut in the picture: the whole map before it, and its box.
void map_run::view_cut(plan_view& view) const
{
    if (command_.cut.kind == cut_kind::none) return;
    if (whole_ && !view.base) {
        view.whole = whole_;
        view.before = whole_->bounds();
    }
    if (command_.cut.kind == cut_kind::only || command_.cut.kind == cut_kind::except) view.cut_box = command_.cut.box;
    view.cut_text = command_.cut.option + (command_.cut.clip ? " --clip" : "");
}

// What the cut keeps, from the survey; the bounds of what it keeps, which
// placing works from.
geometry_bounds map_run::cut(const input_survey& found)
{
    cut_ = plan_cut(command_.cut, found.cut, found.geometry);
    whole_ = &found.geometry;
    report_.cut = cut_summary{command_.cut, cut_.kept, cut_.left_out, cut_.unplaced, cut_.clipped, cut_.thin,
                              cut_.crossing_patches};
    warnings_.cut_thin = cut_.thin;
    warnings_.cut_patches = cut_.crossing_patches;
    warnings_.cut_patches_kept = command_.cut.kind == cut_kind::except;
    warnings_.cut_unplaced.add(static_cast<int>(cut_.unplaced), cut_.first_unplaced_line);
    // Only the world, and entities that stand nowhere, kept.
    warnings_.cut_empty = cut_.kept.pieces == 0 && cut_.kept.entities - cut_.unplaced <= 1;
    return cut_.kept_bounds;
}

int map_run::run()
{
    const bool map_on_stdout = command_.output_path == "-" && !command_.dry_run;
    if (const std::string clash = plan_clash(command_, map_on_stdout); !clash.empty()) return fail(exit_usage, clash);
    if (command_.limit && command_.input_path == "-" && map_on_stdout)
        return fail(exit_usage, "--limit cannot check standard input before the map goes to standard output; "
                                "give the input as a file, or the output");
    std::string error;
    platform::file input;
    platform::file_state input_before;
    if (!system_.open_input(command_.input_path, "input", input, input_before, error)) return fail(error);
    const run_plan plan = plan_run(command_, map_on_stdout, input_before.regular);
    if (!plan.needs_file.empty() && !input_before.regular)
        return fail(exit_usage, std::string(plan.needs_file) + ", and " + input_name(command_.input_path) +
                                    " can be read only once; give a file");

    input_survey found(plan.survey, !command_.plan_path.empty());
    found.cut.follow(&command_.cut, &found.geometry);
    merge_survey in;
    if (!survey(input, found, in)) return status_;
    entities_ = found.entities();
    if (command_.bake && !bake(found, in)) return status_;
    geometry_bounds found_bounds = found.geometry.bounds();
    found_bounds.include(bake_.added);
    if (plan.survey.cut) found_bounds = cut(found);
    rewrite_settings settings{{command_.offsets}, command_.keep_case, command_.texture_lock};
    if (!place(found_bounds, settings)) return status_;
    // Keys that hold directions turn with the map; what a key means may
    // depend on keys after it, which the survey has read.
    if (plan.survey.entities) settings.entities = &entities_;
    if (command_.classic_axes) settings.classic_axes = *command_.classic_axes;
    else if (plan.survey.axis_rule) settings.classic_axes = found.classic_axes();
    if (plan.limit_first && !check_limit_first(input, settings)) {
        if (platform::stop_request()) return stop();
        if (!report_.breach) return status_;
        return fail(exit_beyond_limit,
                    limit_message(input_name(command_.input_path), *report_.breach, *command_.limit));
    }
    if (!command_.base_path.empty()) return merge(input, input_before, settings, in, found_bounds);
    return move(input, input_before, settings);
}
