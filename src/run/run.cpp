/*
 * Takes the program from its raw arguments to an exit status. run_mapshift() parses the arguments
 * and supplies the real files and streams; run_command() answers usage, help, version and bad
 * arguments itself and gives anything else to a map_run. Because run_command() reaches files and
 * streams only through run_system, another caller can supply its own.
 */
#include "run/run.h"

#include <cstdio>
#include <string>
#include <vector>

#include "io/safe_output.h"
#include "run/map_run.h"
#include "run/version.h"

namespace {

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
        // Flushed on each call, so a full disk or closed pipe shows up in the result here, where
        // map_run::finish() can still turn it into a failed status.
        return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
    }
};

// The report of a command line refused before any run (status 2), for
// --json: what it named, and why it was refused.
int report_refusal(const command_line& command, std::string why, run_system& system)
{
    // The usage line may end in a newline, which does not belong inside the report's error text.
    if (!why.empty() && why.back() == '\n') why.pop_back();
    run_report report = report_for(command);
    report.complete = false;
    report.error = why;
    report.exit_status = exit_usage;
    const std::string json = report_json(report);
    // The report keeps off standard output when the map was meant to go there.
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
    // These are views into arguments, which must therefore stay alive and unchanged while they are
    // parsed.
    for (std::size_t i = 1; i < arguments.size(); ++i) args.push_back(arguments[i]);
    const parsed_command parsed = parse_command_line(args);
    // Only a run polls for stop requests; for help or a usage error the signals keep their usual
    // effect.
    if (parsed.action == command_action::run) platform::catch_stop_requests();
    system_run system;
    return run_command(parsed, program, system);
}
