#pragma once

#include <filesystem>
#include <vector>

#include "tool_runner.h"

// A run started in the background, to be signalled while it works (POSIX
// only); its output goes to files.
struct spawned_tool {
    int pid = -1;
    std::filesystem::path out_file;
    std::filesystem::path err_file;
};

spawned_tool spawn_tool(const std::vector<std::string>& args, const std::filesystem::path& output_dir);
tool_result wait_tool(const spawned_tool& tool);
