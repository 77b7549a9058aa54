#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Runs the built mapshift binary (path in MAPSHIFT_BIN) and captures what it prints.
struct tool_result {
    int status = -1; // exit status, or 128 + signal number
    std::string out;
    std::string err;
};

struct tool_options {
    std::string input;               // written to its standard input
    long file_size_limit = -1;       // RLIMIT_FSIZE in bytes, -1 for none
    std::string program_name;        // argv[0]; the binary's path when empty
    bool as_nobody = false;          // drop to uid and gid 65534 first (needs root)
};

// A run started in the background; its output goes to files.
struct spawned_tool {
    int pid = -1;
    std::filesystem::path out_file;
    std::filesystem::path err_file;
};

std::filesystem::path tool_path();
tool_result run_tool(const std::vector<std::string>& args, const tool_options& options = {});
spawned_tool spawn_tool(const std::vector<std::string>& args, const std::filesystem::path& output_dir);
tool_result wait_tool(const spawned_tool& tool);

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& content);

// A fresh directory under the system's temporary directory, removed again.
class scratch_dir {
public:
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // Names of the entries in the directory, sorted.
    std::vector<std::string> entries() const;

private:
    std::filesystem::path path_;
};
