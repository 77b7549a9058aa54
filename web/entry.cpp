// The browser page's way into the tool. The page hands over a command line
// and the bytes of the files it names; the same run as the command line's
// moves (or merges) the map in memory and hands back what it wrote: the
// moved map, the plan picture, the summary and warnings, and the report.
// Nothing here touches a file system.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "io/run_system.h"
#include "platform/platform_web.h"
#include "run/command_line.h"
#include "run/run.h"

namespace {

using named_bytes = std::map<std::string, std::string>;

class memory_output : public output_sink {
public:
    explicit memory_output(named_bytes& written) : written_(written) {}
    bool open(const std::string& path, std::string&) override
    {
        path_ = path;
        buffer_.clear();
        return true;
    }
    bool write(std::string_view data, std::string&) override
    {
        buffer_.append(data);
        return true;
    }
    bool commit(std::string&) override
    {
        written_[path_] = std::move(buffer_);
        return true;
    }
    void abandon() override { buffer_.clear(); }
    bool replacing() const override { return false; }

private:
    named_bytes& written_;
    std::string path_;
    std::string buffer_;
};

// Tells the page how far the map being read has got, in thousandths.
void report_progress(const platform::memory_stream& stream, void*)
{
    if (stream.data.empty()) return;
    char script[64];
    std::snprintf(script, sizeof script, "self.mapshiftProgress && self.mapshiftProgress(%d)",
                  static_cast<int>(1000.0 * static_cast<double>(stream.position) / static_cast<double>(stream.data.size())));
    emscripten_run_script(script);
}

} // namespace

// One run's files and streams, in memory.
class web_run : public run_system {
public:
    named_bytes inputs;
    named_bytes outputs;
    std::string out, err, report;

    bool open_input(const std::string& path, std::string_view role, platform::file& input,
                    platform::file_state& state, std::string& error) override
    {
        auto found = inputs.find(path);
        // A prefab named with folders is found by its file name: the page is
        // given files without their folders.
        if (found == inputs.end() && role == "prefab") found = inputs.find(path.substr(platform::file_name_start(path)));
        if (found == inputs.end()) {
            error = "cannot open " + std::string(role) + " '" + path + "': no such file was given";
            return false;
        }
        platform::memory_stream& stream = streams_[path];
        stream = {found->second, 0, report_progress, nullptr};
        input = platform::open_memory(stream);
        return platform::describe(input, state);
    }
    std::unique_ptr<output_sink> new_output() override { return std::make_unique<memory_output>(outputs); }
    bool print_out(std::string_view text) override
    {
        out.append(text);
        return true;
    }
    bool print_err(std::string_view text) override
    {
        err.append(text);
        return true;
    }
    bool wants_report() const override { return true; }
    void receive_report(std::string_view json) override { report.assign(json); }

private:
    std::map<std::string, platform::memory_stream> streams_;
};

namespace {

const std::string& result_of(web_run& run, const char* what)
{
    static const std::string none;
    const std::string name = what;
    if (name == "stdout") return run.out;
    if (name == "stderr") return run.err;
    if (name == "report") return run.report;
    const auto found = run.outputs.find(name);
    return found == run.outputs.end() ? none : found->second;
}

} // namespace

extern "C" {

web_run* ms_create() { return new web_run; }

void ms_destroy(web_run* run) { delete run; }

// Room for the bytes of the file the command line will call `name`; the
// page writes them there.
char* ms_input(web_run* run, const char* name, std::size_t size)
{
    std::string& bytes = run->inputs[name];
    bytes.assign(size, '\0');
    return bytes.data();
}

// Runs the command line (program name first); returns the exit status.
int ms_run(web_run* run, int argc, const char** argv)
{
    std::vector<std::string_view> args(argv + 1, argv + argc);
    return run_command(parse_command_line(args), argc > 0 ? argv[0] : "mapshift", *run);
}

// What the run wrote: an output file by its name, or "stdout", "stderr",
// "report".
const char* ms_result(web_run* run, const char* what) { return result_of(*run, what).data(); }
std::size_t ms_result_size(web_run* run, const char* what) { return result_of(*run, what).size(); }

// Lets go of an input or an output once the page has its bytes.
void ms_forget(web_run* run, const char* name)
{
    run->inputs.erase(name);
    run->outputs.erase(name);
}

} // extern "C"
