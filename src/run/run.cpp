#include "run/run.h"

#include <cstdio>
#include <string>
#include <vector>

#include "io/line_reader.h"
#include "io/run_system.h"
#include "io/safe_output.h"
#include "map/bounds.h"
#include "map/map_geometry.h"
#include "merge/map_merge.h"
#include "merge/overlap.h"
#include "place/placement.h"
#include "place/plan_svg.h"
#include "platform/platform.h"
#include "rewrite/map_pass.h"
#include "rewrite/warnings.h"
#include "run/command_line.h"
#include "run/input_survey.h"
#include "run/run_plan.h"
#include "run/run_report.h"
#include "run/version.h"

namespace {

constexpr int exit_failed = 1;
constexpr int exit_usage = 2;
constexpr int exit_beyond_limit = 3;
constexpr int exit_signal_base = 128;

std::string input_name(const std::string& path)
{
    return path == "-" ? "standard input" : path;
}

std::string plan_clash(const command_line& command, bool map_on_stdout);

// A report of what the command line asks for, before anything is done.
run_report report_for(const command_line& command)
{
    run_report report;
    report.input_path = command.input_path;
    report.output_path = command.output_path;
    report.dry_run = command.dry_run;
    report.plan_path = command.plan_path;
    report.offsets_given = report.offsets_applied = report.translation = command.offsets;
    report.limit = command.limit;
    return report;
}

// One run of the tool on its files: what it has done so far, and how it
// ends. Every way out goes through finish(), so the report (--json) is
// printed whatever the outcome.
class map_run {
public:
    map_run(const command_line& command, run_system& system)
        : command_(command), system_(system), output_(system.new_output())
    {
        report_ = report_for(command);
        warnings_.offset_notes = command.offset_notes;
    }

    int run();

private:
    bool survey(platform::file& input, input_survey& survey, merge_survey& in);
    bool place(const geometry_bounds& found, rewrite_settings& settings);
    bool fail_turn(const int_triple& about);
    bool turned_in_place(const turn_matrix& turn, const geometry_bounds& b, geometry_bounds& turned);
    bool place_beside(const geometry_bounds& in, const geometry_bounds& base, rewrite_settings& settings);
    void note_overlap(map_geometry& moved, map_geometry& base, const rewrite_settings& settings);
    // Whether this run needs the map's geometry (placing, reporting, drawing).
    bool wants_geometry() const
    {
        return command_.limit || command_.json || system_.wants_report() || !command_.plan_path.empty();
    }
    bool check_limit_first(platform::file& input, const rewrite_settings& settings);
    int move(platform::file& input, const platform::file_state& before, const rewrite_settings& settings);
    int merge(platform::file& input, const platform::file_state& before, const rewrite_settings& settings,
              const merge_survey& in, const geometry_bounds& in_found);
    bool read_again(const line_reader& reader, platform::file& input);
    void note_findings(const bounds& moved, const map_geometry& geometry);
    int write_outputs(const plan_view& view);
    bool write_picture(const plan_view& view, std::string& error);
    plan_view view_of(const map_geometry& geometry, const map_geometry* base, const rewrite_settings& settings);
    int fail_beyond_limit_drawn(line_reader& reader, map_geometry& geometry, const map_geometry* base,
                                const rewrite_settings& settings);

    int fail(int status, const std::string& message)
    {
        system_.print_err("mapshift: " + message + "\n");
        report_.error = message;
        return finish(status);
    }
    int fail(const std::string& message) { return fail(exit_failed, message); }
    int fail_out_of_range(std::int64_t line)
    {
        output_->abandon();
        return fail(input_name(command_.input_path) + ":" + std::to_string(line) +
                    ": a moved coordinate is outside the signed 32-bit range");
    }
    int fail_beyond_limit(const limit_breach& breach, const std::string& path, const std::string& whose = "")
    {
        output_->abandon();
        report_.breach = breach;
        return fail(exit_beyond_limit, limit_message(input_name(path), breach, *command_.limit, whose));
    }
    // What a pass that ended early had read: the report says so.
    void note_reading(const map_context& context, bool complete)
    {
        report_.lines_read = context.lines;
        report_.complete = complete;
    }
    // A caught SIGINT, SIGTERM or SIGHUP: the temporary file goes, the old
    // output stays, and the status says which signal, as a shell would.
    int stop()
    {
        const bool replacing = output_->replacing();
        output_->abandon();
        const int signal_number = platform::stop_request();
        system_.print_err("mapshift: interrupted by " + platform::stop_request_name(signal_number) +
                              (replacing ? "; no output file was changed\n" : "; the output is incomplete\n"));
        return exit_signal_base + signal_number;
    }
    int finish(int status)
    {
        status_ = status;
        // The summary goes where the map does not.
        const bool summary_on_stderr = command_.output_path == "-";
        auto summary = [&](const std::string& text) {
            return summary_on_stderr ? system_.print_err(text) : system_.print_out(text);
        };
        if (status == 0 && !command_.json && !summary(bounds_summary(report_.after))) {
            system_.print_err("mapshift: cannot write the summary line\n");
            return exit_failed;
        }
        system_.print_err(warning_message(warnings_));
        report_.exit_status = status;
        report_.warnings = warning_entries(warnings_);
        report_.kept_faces = warnings_.kept_face_lines;
        if (system_.wants_report()) system_.take_report(report_json(report_));
        if (command_.json) {
            if (!summary(report_json(report_)) && status == 0) {
                system_.print_err("mapshift: cannot write the report\n");
                return exit_failed;
            }
        }
        return status;
    }

    const command_line& command_;
    run_system& system_;
    run_report report_;
    run_warnings warnings_;
    std::unique_ptr<output_sink> output_;
    int status_ = 0; // how the run ended, once it has
    int_triple about_; // the point turns go about
    std::vector<entity_facts> entities_; // what turning keys must know of each entity
};

// The move: p -> turn·(p - about) + about + offsets, the offsets being
// those given plus what --center adds to centre `found`, the geometry the
// survey read (for --center and --about=center). Sets the settings' turn
// and translation.
bool map_run::place(const geometry_bounds& found, rewrite_settings& settings)
{
    settings.turn = command_.turn;
    about_ = command_.about_center ? rounded_centre(found) : command_.about;
    const int_triple& about = about_;
    int_triple applied = command_.offsets, translation;
    // With --beside the map is placed against the base map (in merge());
    // --center then gives only the grid its centres line up on.
    if (command_.center_grid && !command_.beside) {
        geometry_bounds turned;
        if (!turned_in_place(settings.turn, found, turned)) return false;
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
    if (!turn_translation(settings.turn, about, applied, translation)) return fail_turn(about);
    report_.offsets_applied = applied;
    report_.translation = settings.offsets = translation;
    if (command_.turned) report_.turn = about_point{settings.turn, about};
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

// --beside: the offset that puts the map (turned in place) against the base
// map's geometry on one side, GAP apart, centres lined up across (on the
// --center grid when given) and, unless placed above or below, floors level.
bool map_run::place_beside(const geometry_bounds& in, const geometry_bounds& base, rewrite_settings& settings)
{
    if (in.empty() || base.empty()) {
        fail(exit_usage, std::string("--beside needs geometry in both maps, and ") +
                                 (in.empty() ? input_name(command_.input_path) : command_.base_path) + " has none");
        return false;
    }
    geometry_bounds turned;
    if (!turned_in_place(settings.turn, in, turned)) return false;
    const offset64 offset = beside_offsets(turned, base, command_.beside->axis, command_.beside->side,
                                           command_.beside->gap, command_.center_grid.value_or(1));
    int_triple applied, translation;
    if (!add_offsets(command_.offsets, offset, applied) ||
        !turn_translation(settings.turn, about_, applied, translation)) {
        fail(exit_usage, "the offsets given plus those --beside adds, " + triple_text(command_.offsets) + " + " +
                                 offset_text(offset) + ", are outside the signed 32-bit range");
        return false;
    }
    report_.beside = int_triple{static_cast<std::int32_t>(offset[0]), static_cast<std::int32_t>(offset[1]),
                                static_cast<std::int32_t>(offset[2])};
    report_.offsets_applied = applied;
    report_.translation = settings.offsets = translation;
    system_.print_err("mapshift: --beside adds " + offset_text(offset) + "; moving by " + triple_text(applied) + "\n");
    return true;
}

// Brushes and patches of the merged map that overlap the base map's: a
// warning, the report, and red in the picture.
void map_run::note_overlap(map_geometry& moved, map_geometry& base, const rewrite_settings& settings)
{
    std::vector<piece_box> landed = moved.pieces();
    for (piece_box& p : landed) p.box = settings.turn.apply(p.box).moved(settings.offsets);
    const overlap found = find_overlap(landed, base.pieces());
    report_.overlapping = warnings_.overlapping = found.count;
    report_.overlap_box = found.box;
    warnings_.overlap_line = found.first_line;
    warnings_.overlap_base_line = found.first_base_line;
    for (std::size_t i = 0; i < found.moved_overlapping.size(); ++i)
        if (found.moved_overlapping[i]) moved.mark(i);
    for (std::size_t i = 0; i < found.base_overlapping.size(); ++i)
        if (found.base_overlapping[i]) base.mark(i);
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
    checked.set_move(settings.turn, settings.offsets);
    checked.watch_limit(*command_.limit);
    geometry_pass(reader, checked);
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
    plan_view view{geometry, base, settings.offsets, base ? base->bounds() : geometry.bounds(),
                   settings.turn.apply(geometry.bounds()).moved(settings.offsets), command_.limit};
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
        while (std::optional<padded_lines> block = reader.next_lines()) geometry.take(*block);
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
    geometry.set_move(settings.turn, settings.offsets);
    if (command_.limit) geometry.watch_limit(*command_.limit);
    pass_settings main;
    main.rewrite = settings;
    if (command_.json || system_.wants_report()) main.rewrite.exact = &report_.exact_after;
    main.output = command_.dry_run ? nullptr : output_.get();
    main.geometry = wants_geometry() ? &geometry : nullptr;
    main.hold_entities = !settings.turn.identity() && !settings.entities;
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
    warnings_.take_map_findings(moved.warnings);
    if (moved.looks_binary) warnings_.binary_inputs.push_back(input_name(command_.input_path));
    note_findings(moved.box, geometry);

    const std::string read_error = reader.error();
    const bool changed = read_error.empty() && input_changed(input, before, reader.bytes_read());
    input.close(error);
    if (platform::stop_request()) return stop();
    if (!read_error.empty()) return fail("cannot read input '" + input_name(command_.input_path) + "': " + read_error);
    if (changed) return fail("input '" + command_.input_path + "' changed while it was read; run again once it is stable");
    return write_outputs(view_of(geometry, nullptr, settings));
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
    if (!command_.base_path.empty()) {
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

    input_survey found(plan.survey);
    merge_survey in;
    if (!survey(input, found, in)) return status_;
    rewrite_settings settings{command_.offsets, command_.keep_case, command_.texture_lock};
    if (!place(found.geometry.bounds(), settings)) return status_;
    // Keys that hold directions turn with the map; what a key means may
    // depend on keys after it, which the survey has read.
    if (plan.survey.entities) {
        entities_ = found.entities();
        settings.entities = &entities_;
    }
    if (command_.classic_axes) settings.classic_axes = *command_.classic_axes;
    else if (plan.survey.axis_rule) settings.classic_axes = found.classic_axes();
    if (plan.limit_first && !check_limit_first(input, settings)) {
        if (platform::stop_request()) return stop();
        if (!report_.breach) return status_;
        return fail(exit_beyond_limit,
                    limit_message(input_name(command_.input_path), *report_.breach, *command_.limit));
    }
    if (!command_.base_path.empty()) return merge(input, input_before, settings, in, found.geometry.bounds());
    return move(input, input_before, settings);
}

int map_run::merge(platform::file& input, const platform::file_state& before, const rewrite_settings& settings,
                   const merge_survey& in, const geometry_bounds& in_found)
{
    std::string error;
    platform::file base_file;
    platform::file_state base_before;
    if (command_.base_path == "-") return fail(exit_usage, "--into needs the base map as a file, not standard input");
    if (!system_.open_input(command_.base_path, "base map", base_file, base_before, error)) return fail(error);
    if (!base_before.regular)
        return fail(exit_usage, "--into reads the base map twice, and '" + command_.base_path + "' can be read only once");
    const bool drawn = !command_.plan_path.empty();
    map_geometry base_geometry(drawn, true);
    if (command_.limit) base_geometry.watch_limit(*command_.limit);
    merge_survey base;
    {
        line_reader base_reader(base_file);
        base = survey_for_merge(base_reader, &base_geometry, true);
        if (!base_reader.error().empty()) return fail("cannot read base map '" + command_.base_path + "': " + base_reader.error());
    }
    if (platform::stop_request()) return stop();
    if (base.out_of_range_line)
        return fail(command_.base_path + ":" + std::to_string(base.out_of_range_line) +
                    ": a coordinate is outside the signed 32-bit range");
    if (const std::string refusal = merge_refusal(base, command_.base_path, in, command_.input_path); !refusal.empty())
        return fail(refusal);
    report_.base_path = command_.base_path;
    report_.base_exact = base.exact;
    report_.base_geometry = base_geometry.bounds();
    if (base.looks_binary) warnings_.binary_inputs.push_back(command_.base_path);
    rewrite_settings placed = settings;
    if (command_.beside && !place_beside(in_found, base_geometry.bounds(), placed)) return status_;
    if (base_geometry.breach()) {
        // The picture shows the base map beyond the limit, and the map where it would go.
        if (!input.rewind(error)) return fail("cannot read the maps again: " + error);
        line_reader in_reader(input);
        map_geometry geometry(drawn);
        geometry.set_move(placed.turn, placed.offsets);
        return fail_beyond_limit_drawn(in_reader, geometry, &base_geometry, placed);
    }
    if (!input.rewind(error) || !base_file.rewind(error)) return fail("cannot read the maps again: " + error);
    const merge_decisions decisions = decide_merge(base, in);
    if (!command_.dry_run && !output_->open(command_.output_path, error)) return fail(error);

    map_geometry geometry(drawn, true);
    geometry.set_move(placed.turn, placed.offsets);
    if (command_.limit) geometry.watch_limit(*command_.limit);
    rewrite_settings in_settings = placed;
    if (command_.json || system_.wants_report()) in_settings.exact = &report_.exact_after;
    line_reader base_reader(base_file);
    line_reader in_reader(input);
    merge_result merged = write_merge(base_reader, in_reader, base, in, decisions, in_settings,
                                      command_.dry_run ? nullptr : output_.get(), geometry);
    report_.after = merged.box;
    report_.tally = merged.context.tally;
    report_.geometry_before = geometry.bounds();
    note_reading(merged.context, merged.complete);
    for (const auto& [from, to] : decisions.renames) report_.renames.emplace_back(from, to);
    if (platform::stop_request()) return stop();
    if (merged.write_failed) return fail(merged.error);
    if (merged.out_of_range) return fail_out_of_range(merged.in_line);
    if (geometry.breach()) return fail_beyond_limit_drawn(in_reader, geometry, &base_geometry, placed);
    warnings_.take_map_findings(merged.warnings);
    warnings_.renames = report_.renames;
    warnings_.differing_world_keys = decisions.differing_keys;
    warnings_.added_world_keys = decisions.new_keys;
    for (const auto& [key, list] : decisions.collections) warnings_.joined_lists.emplace_back(key, list);
    warnings_.merged_name = input_name(command_.input_path);
    warnings_.base_name = command_.base_path;
    note_overlap(geometry, base_geometry, placed);
    note_findings(merged.box, geometry);

    const std::string read_error = in_reader.error().empty() ? base_reader.error() : in_reader.error();
    const bool changed = read_error.empty() && (input_changed(input, before, in_reader.bytes_read()) ||
                                                input_changed(base_file, base_before, base_reader.bytes_read()));
    input.close(error);
    base_file.close(error);
    if (!read_error.empty()) return fail("cannot read the maps: " + read_error);
    if (changed) return fail("input '" + command_.input_path + "' or base map '" + command_.base_path +
                             "' changed while it was read; run again once they are stable");
    return write_outputs(view_of(geometry, &base_geometry, placed));
}

// The system's files and streams, for the command line.
class system_run : public run_system {
public:
    bool open_input(const std::string& path, std::string_view role, platform::file& input,
                    platform::file_state& state, std::string& error) override
    {
        return open_map_input(path, role, input, state, error);
    }
    std::unique_ptr<output_sink> new_output() override { return std::make_unique<safe_output>(); }
    bool print_out(std::string_view text) override { return print(stdout, text); }
    bool print_err(std::string_view text) override { return print(stderr, text); }

private:
    static bool print(std::FILE* stream, std::string_view text)
    {
        return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
    }
};

// The report of a command line refused before any run (status 2), for
// --json: what it named, and why it was refused.
int report_refusal(const command_line& command, std::string why, run_system& system)
{
    if (!why.empty() && why.back() == '\n') why.pop_back();
    run_report report = report_for(command);
    report.complete = false;
    report.error = why;
    report.exit_status = exit_usage;
    const std::string json = report_json(report);
    if (command.output_path == "-") system.print_err(json);
    else system.print_out(json);
    return exit_usage;
}

} // namespace

int run_command(const parsed_command& parsed, std::string_view program, run_system& system)
{
    switch (parsed.action) {
    case command_action::usage:
        // With --json, standard output holds the report alone.
        if (!parsed.command.json) {
            system.print_out(usage_line(program));
            return exit_usage;
        }
        system.print_err(usage_line(program));
        return report_refusal(parsed.command, "wrong number of arguments: " + usage_line(program), system);
    case command_action::bad_argument:
        system.print_err("mapshift: " + parsed.message + "\n");
        if (parsed.command.json) return report_refusal(parsed.command, parsed.message, system);
        return exit_usage;
    case command_action::help:
        system.print_out(help_text(program));
        return 0;
    case command_action::version:
        system.print_out("mapshift " + std::string(mapshift_version) + "\n");
        return 0;
    case command_action::run:
        break;
    }
    return map_run(parsed.command, system).run();
}

int run_mapshift(int argc, char** argv)
{
    platform::use_binary_standard_streams();
    const std::vector<std::string> arguments = platform::arguments(argc, argv);
    const std::string program = arguments.empty() ? "mapshift" : arguments.front();
    std::vector<std::string_view> args;
    for (std::size_t i = 1; i < arguments.size(); ++i) args.push_back(arguments[i]);
    const parsed_command parsed = parse_command_line(args);
    if (parsed.action == command_action::run) platform::catch_stop_requests();
    system_run system;
    return run_command(parsed, program, system);
}
