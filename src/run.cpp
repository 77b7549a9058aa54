/*
 * Carries a command line through to a moved map and an exit status. run_mapshift parses the
 * arguments and answers usage, help, version and mistakes itself; a real run goes to move_map,
 * which reads the input block by block, rewrites it into a buffer and writes that out in large
 * pieces. The output is committed only after the input was read to its end without error, without
 * change and without a stop request. The summary and the warnings follow the commit.
 */
#include "run.h"

#include <cstdio>
#include <string>
#include <vector>

#include "bounds.h"
#include "byte_buffer.h"
#include "command_line.h"
#include "line_reader.h"
#include "map_rewriter.h"
#include "map_survey.h"
#include "platform.h"
#include "safe_output.h"
#include "version.h"
#include "warnings.h"

namespace {

// 1,048,576 bytes: once the buffer holds this much it is written out and emptied.
constexpr std::size_t flush_size = std::size_t{1} << 20;
constexpr int exit_failed = 1;
constexpr int exit_usage = 2;
constexpr int exit_signal_base = 128;

void print(std::FILE* stream, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

// Returns the exit status so that a caller can report and leave in one statement.
int fail(const std::string& message)
{
    print(stderr, "mapshift: " + message + "\n");
    return exit_failed;
}

// A caught SIGINT, SIGTERM or SIGHUP: the temporary file goes, the old
// output stays, and the status says which signal, as a shell would.
int stop(safe_output& output)
{
    // Asked before abandon() gives the temporary file up. An empty path means the output was
    // written directly, so part of it may already be out and the message says so.
    const bool replacing = !output.temporary_path().empty();
    output.abandon();
    const int signal_number = platform::stop_request();
    print(stderr, "mapshift: interrupted by " + platform::stop_request_name(signal_number) +
                      (replacing ? "; no output file was changed\n" : "; the output is incomplete\n"));
    // SIGINT is signal 2, which gives 130.
    return exit_signal_base + signal_number;
}

std::string input_name(const std::string& path)
{
    return path == "-" ? "standard input" : path;
}

int move_map(const command_line& command, bounds& b)
{
    std::string error;
    platform::file input;
    platform::file_state input_before;
    if (!open_map_input(command.input_path, input, input_before, error)) return fail(error);

    safe_output output;
    if (!output.open(command.output_path, error)) return fail(error);

    rewrite_settings settings{command.offsets, command.keep_case, command.texture_lock};
    // An axis rule given on the command line wins and spares the survey. Otherwise the survey runs
    // only for texture lock on a regular file, as a pipe could not be read a second time.
    if (command.classic_axes) {
        settings.classic_axes = *command.classic_axes;
    } else if (command.texture_lock && input_before.regular &&
               !survey_axis_rule(input, settings.classic_axes, error)) {
        // A stop request can be what made the survey fail, so it is asked for before the failure
        // is called a read error.
        if (platform::stop_request()) return stop(output);
        return fail("cannot read input '" + command.input_path + "': " + error);
    }
    line_reader reader(input);
    byte_buffer buffer;
    // A read block's worth of lines is rewritten before the flush check:
    // room for the flush size, a block and the fast path's margin spares the
    // buffer from growing.
    buffer.reserve(3 * flush_size);
    // Lives across all blocks, so that line count and brace depth carry over from one to the next.
    map_context context;
    run_warnings warnings;
    while (std::optional<padded_lines> block = reader.next_lines()) {
        // Each call takes some lines off the front, and the loop goes on with the rest. The report
        // starts empty each time, so nothing is tallied twice.
        for (padded_lines lines = *block; !lines.empty();) {
            line_report report;
            lines = lines.after(rewrite_block(lines, settings, context, b, buffer, report));
            if (report.out_of_range)
                return fail(input_name(command.input_path) + ":" + std::to_string(context.lines) +
                            ": a moved coordinate is outside the signed 32-bit range");
            if (report.kept_anything()) warnings.add(report, context.lines);
            if (buffer.size() >= flush_size) {
                if (!output.write(buffer.view(), error)) return platform::stop_request() ? stop(output) : fail(error);
                buffer.clear();
            }
        }
    }
    // The context is final only here, once no lines are left.
    warnings.at_end(context);
    const std::string read_error = reader.error();
    // Compared while the input is still open, and only when all of it was read.
    const bool changed = read_error.empty() && input_changed(input, input_before, reader.bytes_read());
    input.close(error);
    // Before the error checks, as an interrupted read may look like a failed one, and before the
    // commit, so the old output stays.
    if (platform::stop_request()) return stop(output);
    if (!read_error.empty()) return fail("cannot read input '" + input_name(command.input_path) + "': " + read_error);
    if (changed) return fail("input '" + command.input_path + "' changed while it was read; run again once it is stable");
    const bool map_on_stdout = output.is_standard_output();
    // The rest of the buffer has to be written before the commit; a failed write skips it.
    if (!output.write(buffer.view(), error) || !output.commit(error)) return fail(error);

    // With the map on standard output the summary goes to standard error, or it would end up
    // inside the map.
    if (!bounds_print(b, map_on_stdout ? stderr : stdout))
        return fail("cannot write the summary line");
    print(stderr, warning_message(warnings));
    return 0;
}

} // namespace

int run_mapshift(int argc, char** argv)
{
    bounds b = bounds_init();
    platform::use_binary_standard_streams();
    const std::vector<std::string> arguments = platform::arguments(argc, argv);
    const std::string program = arguments.empty() ? "mapshift" : arguments.front();
    // These are views into the strings of arguments, which must live as long as they are used.
    std::vector<std::string_view> args;
    for (std::size_t i = 1; i < arguments.size(); ++i) args.push_back(arguments[i]);

    const parsed_command parsed = parse_command_line(args);
    switch (parsed.action) {
    case command_action::usage:
        print(stdout, usage_line(program));
        return exit_usage;
    case command_action::bad_argument:
        print(stderr, "mapshift: " + parsed.message + "\n");
        return exit_usage;
    case command_action::help:
        print(stdout, help_text(program));
        return 0;
    case command_action::version:
        print(stdout, "mapshift " + std::string(mapshift_version) + "\n");
        return 0;
    case command_action::run:
        break;
    }
    // From here on a signal becomes a request that move_map looks for, so this has to come before
    // any output is opened.
    platform::catch_stop_requests();
    return move_map(parsed.command, b);
}
