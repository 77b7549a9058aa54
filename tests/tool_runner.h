#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Runs the built mapshift binary (path in MAPSHIFT_BIN) and captures what it
// prints. tool_runner_posix.cpp and tool_runner_windows.cpp start it with
// each system's own process API.
struct tool_result {
    int status = -1; // exit status, or 128 + signal number
    std::string out;
    std::string err;
};

struct tool_options {
    std::string input;               // written to its standard input
    long file_size_limit = -1;       // a file size limit in bytes, -1 for none (see cannot_limit_file_size)
    std::string program_name;        // argv[0]; the binary's path when empty
    std::filesystem::path binary;    // a copy of the tool to run instead of MAPSHIFT_BIN
    bool as_nobody = false;          // drop to uid and gid 65534 first (needs root)
};

std::filesystem::path tool_path();
tool_result run_tool(const std::vector<std::string>& args, const tool_options& options = {});

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& content);

// A path as the tool takes it on its command line: UTF-8.
std::string utf8(const std::filesystem::path& path);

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

// What the test system can arrange. Each returns an empty string when it
// can, or the reason it cannot, for GTEST_SKIP.
std::string cannot_limit_file_size();
std::string cannot_keep_permission_bits();
// Makes a file unwritable even to an administrator or root.
std::string make_unwritable(const std::filesystem::path& path);
void make_writable(const std::filesystem::path& path);

// Devices: the null device, and one that is always full ("" when none).
std::string null_device();
std::string full_device();

// The system's text for a path whose directory does not exist.
std::string missing_directory_text();
