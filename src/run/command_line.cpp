#include "run/command_line.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "text/map_syntax.h"

namespace {

const char* const axis_names[3] = {"x", "y", "z"};

} // namespace

bool parse_offset(std::string_view text, std::int32_t& value, std::string& why, bool* ignored)
{
    std::size_t i = 0;
    while (i < text.size() && is_c_space(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t digits = i;
    std::int64_t magnitude = 0;
    bool too_large = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > std::int64_t{INT32_MAX} + 1) too_large = true, magnitude = std::int64_t{INT32_MAX} + 2;
    }
    if (i == digits) {
        why = "is not an integer";
        return false;
    }
    const std::int64_t signed_value = negative ? -magnitude : magnitude;
    if (too_large || signed_value > INT32_MAX || signed_value < INT32_MIN) {
        why = "is outside the signed 32-bit range";
        return false;
    }
    value = static_cast<std::int32_t>(signed_value);
    if (ignored) *ignored = i < text.size();
    return true;
}

namespace {

// A positive whole number and nothing else, up to the 32-bit limit.
bool parse_positive(std::string_view text, std::int32_t& value)
{
    if (text.empty() || text.size() > 10) return false;
    std::int64_t n = 0;
    for (char c : text) {
        if (!is_digit(c)) return false;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > INT32_MAX) return false;
    value = static_cast<std::int32_t>(n);
    return true;
}

// 0, 1 or 2 for "x", "y" or "z"; -1 for anything else.
int axis_index(std::string_view text)
{
    if (text == "x") return 0;
    if (text == "y") return 1;
    if (text == "z") return 2;
    return -1;
}

// Quarter turns for 90, 180, 270 or -90 degrees; -1 for anything else.
int quarter_turns(std::string_view degrees)
{
    if (degrees == "90") return 1;
    if (degrees == "180") return 2;
    if (degrees == "270" || degrees == "-90") return 3;
    return -1;
}

// "X,Y,Z": three whole numbers within 32 bits, nothing else.
bool parse_point(std::string_view text, int_triple& point)
{
    for (int axis = 0; axis < 3; ++axis) {
        const std::size_t comma = text.find(',');
        if ((comma == std::string_view::npos) != (axis == 2)) return false;
        const std::string_view part = text.substr(0, comma);
        std::int32_t value = 0;
        std::string why;
        bool ignored = false;
        if (part.empty() || is_c_space(part.front()) || !parse_offset(part, value, why, &ignored) || ignored)
            return false;
        point.at(axis) = value;
        if (comma != std::string_view::npos) text.remove_prefix(comma + 1);
    }
    return true;
}

// An argument of one dash and something that is not a number: an option
// (-h), or a mistyped one, never an offset or a path.
bool looks_like_short_option(std::string_view arg)
{
    return arg.size() > 1 && arg[0] == '-' && arg[1] != '-' && !is_digit(arg[1]) && arg[1] != '.';
}

struct option_reader {
    parsed_command& parsed;
    // Each option once, or again with the same value: name and value seen.
    std::vector<std::pair<std::string_view, std::string_view>> seen;

    bool refuse(std::string message)
    {
        parsed.action = command_action::bad_argument;
        parsed.message = std::move(message);
        return false;
    }

    bool read(std::string_view arg)
    {
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        const std::string_view value = equals == std::string_view::npos ? std::string_view() : arg.substr(equals + 1);
        // Turns and mirrors add up, in order; every other option is one setting.
        const bool repeatable = name == "--rotate" || name == "--mirror";
        for (const auto& [seen_name, seen_value] : seen) {
            if (!repeatable && seen_name == name && seen_value != arg)
                return refuse("option " + std::string(name) + " is given twice with different values ('" +
                              std::string(seen_value) + "' and '" + std::string(arg) + "')");
        }
        seen.emplace_back(name, arg);
        command_line& c = parsed.command;
        const bool has_value = equals != std::string_view::npos;
        if (name == "--help" || name == "-h" || name == "--version" || name == "--keep-case" ||
            name == "--texture-lock" || name == "--dry-run" || name == "--json") {
            if (has_value) return refuse("option " + std::string(name) + " takes no value");
            if (name == "--keep-case") c.keep_case = true;
            else if (name == "--texture-lock") c.texture_lock = true;
            else if (name == "--dry-run") c.dry_run = true;
            else if (name == "--json") c.json = true;
            else if (name == "--version") version = true;
            else help = true;
            return true;
        }
        if (name == "--axis-rule") {
            if (value == "largest") c.classic_axes = axis_rule::largest;
            else if (value == "margin") c.classic_axes = axis_rule::margin;
            else return refuse("option '" + std::string(arg) + "' takes =largest or =margin (see --help)");
            return true;
        }
        if (name == "--center") {
            std::int32_t grid = 1;
            if (has_value && !parse_positive(value, grid))
                return refuse("option '" + std::string(arg) + "' takes a positive whole number as its grid");
            c.center_grid = grid;
            return true;
        }
        if (name == "--limit") {
            std::int32_t limit = 0;
            if (!has_value || !parse_positive(value, limit))
                return refuse("option '" + std::string(arg) + "' takes =N, a positive whole number");
            c.limit = limit;
            return true;
        }
        if (name == "--into") {
            if (value.empty()) return refuse("option '" + std::string(arg) + "' takes =BASE.map");
            c.base_path = value;
            return true;
        }
        if (name == "--rotate") {
            const int axis = value.size() > 2 && value[1] == ':' ? axis_index(value.substr(0, 1)) : -1;
            const int quarters = axis < 0 ? -1 : quarter_turns(value.substr(2));
            if (quarters < 0)
                return refuse("option '" + std::string(arg) + "' takes =AXIS:DEGREES, AXIS x, y or z and DEGREES "
                              "90, 180, 270 or -90");
            c.turn.rotate(axis, quarters);
            c.turned = true;
            return true;
        }
        if (name == "--mirror") {
            const int axis = axis_index(value);
            if (axis < 0) return refuse("option '" + std::string(arg) + "' takes =x, =y or =z");
            c.turn.mirror(axis);
            c.turned = true;
            return true;
        }
        if (name == "--beside") {
            const std::size_t colon = value.find(':');
            const std::string_view side = value.substr(0, colon);
            command_line::beside_place place;
            place.axis = side.size() == 2 && (side[0] == '+' || side[0] == '-') ? axis_index(side.substr(1)) : -1;
            place.side = side.empty() || side[0] == '+' ? 1 : -1;
            bool ignored = false;
            std::string why;
            if (place.axis < 0 || (colon != std::string_view::npos &&
                                   (!parse_offset(value.substr(colon + 1), place.gap, why, &ignored) || ignored ||
                                    value.size() == colon + 1 || is_c_space(value[colon + 1]))))
                return refuse("option '" + std::string(arg) + "' takes =SIDE or =SIDE:GAP, SIDE one of +x, -x, +y, "
                              "-y, +z, -z and GAP a whole number of units");
            c.beside = place;
            return true;
        }
        if (name == "--about") {
            if (value == "center") {
                c.about_center = true;
                return true;
            }
            if (!parse_point(value, c.about))
                return refuse("option '" + std::string(arg) + "' takes =X,Y,Z (whole numbers) or =center");
            return true;
        }
        if (name == "--plan") {
            if (value.empty()) return refuse("option '" + std::string(arg) + "' takes =FILE.svg");
            c.plan_path = value;
            return true;
        }
        return refuse("unknown option '" + std::string(arg) + "' (see --help)");
    }

    bool help = false;
    bool version = false;
};

} // namespace

parsed_command parse_command_line(std::span<const std::string_view> args)
{
    parsed_command parsed;
    std::vector<std::string_view> positional;
    bool options_done = false;
    option_reader options{parsed, {}};
    for (std::string_view arg : args) {
        if (options_done || arg == "-" || !(arg.starts_with("--") || looks_like_short_option(arg))) {
            positional.push_back(arg);
        } else if (arg == "--") {
            options_done = true;
        } else if (!options.read(arg)) {
            return parsed;
        }
    }
    if (options.help) {
        parsed.action = command_action::help;
        return parsed;
    }
    if (options.version) {
        parsed.action = command_action::version;
        return parsed;
    }
    if (positional.size() != 5) {
        parsed.action = command_action::usage;
        return parsed;
    }
    command_line& command = parsed.command;
    if (command.beside && command.base_path.empty()) {
        parsed.action = command_action::bad_argument;
        parsed.message = "--beside places the map beside a base map: give --into=BASE.map too";
        return parsed;
    }
    command.input_path = positional[0];
    command.output_path = positional[1];
    std::int32_t* targets[3] = {&command.offsets.x, &command.offsets.y, &command.offsets.z};
    for (int axis = 0; axis < 3; ++axis) {
        const std::string_view text = positional[2 + static_cast<std::size_t>(axis)];
        std::string why;
        bool ignored = false;
        if (!parse_offset(text, *targets[axis], why, &ignored)) {
            parsed.action = command_action::bad_argument;
            parsed.message = std::string(axis_names[axis]) + " offset '" + std::string(text) + "' " + why;
            return parsed;
        }
        if (ignored)
            command.offset_notes.push_back(std::string(axis_names[axis]) + " offset '" + std::string(text) +
                                           "' read as " + std::to_string(*targets[axis]));
    }
    return parsed;
}

std::string usage_line(std::string_view program)
{
    return "usage: " + std::string(program) + " <infile.map> <outfile.map> <x offset > <y offset> <z offset>\n";
}

std::string help_text(std::string_view program)
{
    return usage_line(program) +
           "\n"
           "Moves every point of a map by whole-number offsets and prints the bounds\n"
           "of the moved points. By default it also lowercases every line that holds\n"
           "a '(', key lines such as \"message\" \"Red (Side)\" included (see\n"
           "--keep-case), and writes origins in one form.\n"
           "\n"
           "  <infile.map>    map to read; - reads standard input\n"
           "  <outfile.map>   map to write; - writes standard output (the summary then\n"
           "                  goes to standard error). It is replaced only when the\n"
           "                  whole map was written, so it may be the input itself.\n"
           "  <x offset >     whole numbers added to x, y and z; negative numbers are\n"
           "  <y offset>      fine, and -- ends the options before them\n"
           "  <z offset>\n"
           "\n"
           "Options:\n"
           "  --texture-lock  change each face's texture offsets so that its texture\n"
           "                  moves with it instead of sliding across it\n"
           "  --axis-rule=largest, --axis-rule=margin\n"
           "                  how --texture-lock picks the texture axes of classic\n"
           "                  faces, as the map's compiler does: 'largest' normal\n"
           "                  component (compilers of maps without patches or brush\n"
           "                  primitives), or 'margin' (an axis must win by 0.0001;\n"
           "                  compilers of maps with patchDef2 or brushDef blocks).\n"
           "                  By default the map decides: 'margin' if it holds such a\n"
           "                  block. Standard input is read once, so it gets\n"
           "                  'largest' unless this option says otherwise.\n"
           "  --keep-case     keep letters as written (by default every line that\n"
           "                  holds a '(' is lowercased)\n"
           "  --center, --center=GRID\n"
           "                  also move the centre of the map's geometry (brush\n"
           "                  corners, patch control points, entity origins) to the\n"
           "                  origin, on a grid of GRID units (default 1); the\n"
           "                  offsets given are added to that. Reads the input twice,\n"
           "                  so not for standard input\n"
           "  --limit=N       fail (status 3, no file changed) if the moved geometry\n"
           "                  reaches outside -N..N on any axis\n"
           "  --dry-run       do everything but write the output map\n"
           "  --json          print a JSON report instead of the summary line\n"
           "  --plan=FILE.svg write a top-down picture of the map before and after\n"
           "                  the move (never over one of the maps)\n"
           "  --rotate=AXIS:DEGREES\n"
           "                  turn the map about AXIS (x, y or z) by 90, 180, 270 or\n"
           "                  -90 degrees, counterclockwise seen from the axis's\n"
           "                  positive end (z:90 takes +x to +y); exact, before the\n"
           "                  offsets; may be given again, turns apply in order\n"
           "  --mirror=AXIS   negate that coordinate (in order with the turns); faces\n"
           "                  and patches are wound to keep facing out\n"
           "  --about=X,Y,Z, --about=center\n"
           "                  the point turns and mirrors go about (default 0,0,0);\n"
           "                  center: the centre of the map's geometry, whole units\n"
           "  --beside=SIDE[:GAP]\n"
           "                  with --into: place the map against BASE on SIDE (+x, -x,\n"
           "                  +y, -y, +z or -z), GAP units apart (default 0), centres\n"
           "                  lined up across and floors level; the offsets given are\n"
           "                  added to that\n"
           "  --into=BASE.map write BASE with the moved map merged into it: its world\n"
           "                  brushes join BASE's world, its entities follow BASE's,\n"
           "                  and names they share are renamed (both read twice)\n"
           "  -h, --help      show this help\n"
           "  --version       show the version\n"
           "\n"
           "Exit status: 0 success (warnings may have been printed), 1 the run failed\n"
           "(no output file was changed), 2 bad arguments, 3 the moved map reaches\n"
           "beyond --limit (no file changed), 128 + n stopped by signal n (Ctrl+C: 130).\n"
           "The manual page (man mapshift) and the README say more.\n";
}
