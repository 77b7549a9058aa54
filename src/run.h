#pragma once

#include <string_view>

#include "command_line.h"
#include "run_system.h"

// A parsed command line, carried out with the files and streams `system`
// gives: usage, help, version, or moving (and merging) a map. Returns the
// exit status: 0 success, 1 failed run, 2 usage or bad argument, 3 beyond
// --limit, 128 + n stopped by signal n.
int run_command(const parsed_command& parsed, std::string_view program, run_system& system);

// The command-line tool: the system's files and streams.
int run_mapshift(int argc, char** argv);
