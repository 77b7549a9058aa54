#pragma once

// The whole tool: reads the command line, moves the map, prints the summary.
// Returns the exit status: 0 success, 1 failed run, 2 usage or bad argument.
int run_mapshift(int argc, char** argv);
