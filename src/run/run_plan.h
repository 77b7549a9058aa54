#pragma once

// What a command line asks of its input before the map is written.

#include <string_view>

#include "run/command_line.h"
#include "run/input_survey.h"

struct run_plan {
    survey_needs survey;         // what the one reading before the write must learn
    bool limit_first = false;    // --limit checked on a reading of its own before anything is written
    std::string_view needs_file; // why the input must be a regular file, or empty
};

// `map_on_stdout`: the map goes to standard output; `input_is_file`: the
// input is a regular file, which can be read more than once.
run_plan plan_run(const command_line& command, bool map_on_stdout, bool input_is_file);
