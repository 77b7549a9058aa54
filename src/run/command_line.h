#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cut/cut_request.h"
#include "texture/axis_rule.h"
#include "map/turn_matrix.h"
#include "text/int_triple.h"

struct command_line {
    std::string input_path;
    std::string output_path;
    int_triple offsets;
    bool keep_case = false;
    bool texture_lock = false;
    std::optional<axis_rule> classic_axes; // chosen from the map when not given
    std::optional<std::int32_t> center_grid; // --center[=GRID]
    std::optional<std::int32_t> limit;       // --limit=N
    bool dry_run = false;
    bool bake = false; // --bake: prefab entities resolved into the map
    cut_request cut;   // --only, --except, --only-layer, --only-class
    bool json = false;
    std::string plan_path; // --plan=FILE.svg, or empty
    std::string base_path; // --into=BASE.map, or empty
    // --beside=SIDE[:GAP]: the axis (0, 1, 2), the side (+1 or -1), the gap.
    struct beside_place {
        int axis = 0;
        int side = 1;
        std::int32_t gap = 0;
    };
    std::optional<beside_place> beside;
    // --rotate and --mirror, composed in the order given, and --about.
    bool transformed = false; // by a turn or a mirror
    turn_matrix turn;
    std::vector<std::string> turn_options; // --rotate and --mirror as typed, in order
    int_triple about;
    bool about_center = false;
    // Offsets read as %d reads them although text followed the number:
    // "x offset '5.9' read as 5", one line each.
    std::vector<std::string> offset_notes;
};

enum class command_action { run, help, version, usage, bad_argument };

struct parsed_command {
    command_action action = command_action::run;
    command_line command;
    std::string message; // for bad_argument: what was wrong
};

// Reads the arguments that follow the program name. Arguments beginning
// with "--" are options until a lone "--"; everything else, a lone "-" and
// negative numbers included, is positional.
parsed_command parse_command_line(std::span<const std::string_view> args);

// Reads an offset the way "%d" does: optional white space, an optional sign,
// digits, and the rest ignored. False when there is no integer to read or it
// does not fit 32 bits; `why` then says which. `ignored`, when given, is
// set to whether text followed the number.
bool parse_offset(std::string_view text, std::int32_t& value, std::string& why, bool* ignored = nullptr);

std::string usage_line(std::string_view program);
std::string help_text(std::string_view program);
