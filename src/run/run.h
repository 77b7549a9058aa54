#pragma once

// The run layer (src/run/): the command line, a run from start to end, and
// its report; the top of the tool.

#include <string_view>

#include "io/run_system.h"
#include "run/command_line.h"

// A parsed command line, carried out with the files and streams `system`
// gives: usage, help, version, or moving (and merging) a map. Returns the
// exit status: 0 success, 1 failed run, 2 usage or bad argument, 3 beyond
// --limit, 128 + n stopped by signal n.
int run_command(const parsed_command& parsed, std::string_view program, run_system& system);

// The command-line tool: the system's files and streams.
int run_mapshift(int argc, char** argv);
