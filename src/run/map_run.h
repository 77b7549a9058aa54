#pragma once

// One run of the tool on its files, from the command line to the exit
// status: the survey, the placing, the move or the merge, the outputs.

#include <memory>
#include <string>
#include <vector>

#include "bake/prefab_bake.h"
#include "io/line_reader.h"
#include "io/run_system.h"
#include "map/bounds.h"
#include "map/map_geometry.h"
#include "merge/map_merge.h"
#include "place/plan_svg.h"
#include "platform/platform.h"
#include "rewrite/map_pass.h"
#include "rewrite/warnings.h"
#include "run/command_line.h"
#include "run/input_survey.h"
#include "run/run_report.h"

inline constexpr int exit_failed = 1;
inline constexpr int exit_usage = 2;
inline constexpr int exit_beyond_limit = 3;
inline constexpr int exit_signal_base = 128;

// How messages name an input: "standard input" for "-".
inline std::string input_name(const std::string& path) { return path == "-" ? "standard input" : path; }

// A report of what the command line asks for, before anything is done.
run_report report_for(const command_line& command);

// The picture must never be written over a map of the run: why it would
// be, or empty.
std::string plan_clash(const command_line& command, bool map_on_stdout);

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
    bool bake(const input_survey& found, merge_survey& in);
    bool plan_prefabs(const merge_survey& in, const merge_survey* beside);
    geometry_bounds cut(const input_survey& found);
    void view_cut(plan_view& view) const;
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
    // A map file open for reading, and what it looked like when opened.
    struct opened_map {
        platform::file& file;
        const platform::file_state& before;
    };
    int write_merged(const opened_map& in_map, const opened_map& base_map, const merge_survey& in,
                     const merge_survey& base, map_geometry& base_geometry, const rewrite_settings& placed);
    void note_decisions(const merge_decisions& decisions);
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
        if (system_.wants_report()) system_.receive_report(report_json(report_));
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
    bake_plan bake_; // --bake: what the write puts in the map
    std::vector<kept_entity> prefabs_; // and the keys it was planned from
    cut_plan cut_; // a cut: the lines the write leaves out
    const map_geometry* whole_ = nullptr; // and the map as the survey read it, for the picture
};
