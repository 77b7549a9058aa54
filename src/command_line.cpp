/*
 * Turns the program's arguments into a parsed_command and builds the usage and help texts.
 * parse_command_line first sorts the arguments into options and positionals, then lets help and
 * version win over a wrong number of positionals, and only after that has parse_offset read the
 * three offsets. Nothing here prints or exits: the outcome is left in the result's action and
 * message for the caller to act on.
 */
#include "command_line.h"

#include "map_syntax.h"

#include <vector>

namespace {

const char* const axis_names[3] = {"x", "y", "z"};

} // namespace

// Skips leading space, takes one optional sign, then reads digits up to the first other character;
// what follows them is not looked at, so "12.7" gives 12. On failure value is left as it was, and
// why gets the end of a sentence that the caller begins.
bool parse_offset(std::string_view text, std::int32_t& value, std::string& why)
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
        // Clamping to 2147483649 keeps the next step, ten times that plus a digit, far inside 64
        // bits however many digits follow. 2147483648 is let through here because it is valid
        // after a minus sign.
        if (magnitude > std::int64_t{INT32_MAX} + 1) too_large = true, magnitude = std::int64_t{INT32_MAX} + 2;
    }
    // No digit was read: empty text, a lone sign, or text such as "abc".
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
    return true;
}

parsed_command parse_command_line(std::span<const std::string_view> args)
{
    parsed_command parsed;
    std::vector<std::string_view> positional;
    bool options_done = false;
    bool help = false;
    bool version = false;
    for (std::string_view arg : args) {
        // Only "-h" and what starts with "--" can be options, so "-16" is a positional and a
        // negative offset needs no "--" before it.
        if (options_done || arg == "-" || !(arg.starts_with("--") || arg == "-h")) {
            positional.push_back(arg);
        } else if (arg == "--") {
            options_done = true;
        } else if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (arg == "--keep-case") {
            parsed.command.keep_case = true;
        } else if (arg == "--texture-lock") {
            parsed.command.texture_lock = true;
        } else if (arg == "--axis-rule=largest") {
            parsed.command.classic_axes = axis_rule::largest;
        } else if (arg == "--axis-rule=margin") {
            parsed.command.classic_axes = axis_rule::margin;
        } else if (arg.starts_with("--axis-rule")) {
            // Reached by whatever begins with --axis-rule but is neither exact spelling above, a
            // bare --axis-rule included, so it has to come after both.
            parsed.action = command_action::bad_argument;
            parsed.message = "option '" + std::string(arg) + "' takes =largest or =margin (see --help)";
            // A bad option ends the parse at once and so wins even over a --help given before it.
            return parsed;
        } else {
            parsed.action = command_action::bad_argument;
            parsed.message = "unknown option '" + std::string(arg) + "' (see --help)";
            return parsed;
        }
    }
    if (help) {
        parsed.action = command_action::help;
        return parsed;
    }
    if (version) {
        parsed.action = command_action::version;
        return parsed;
    }
    // Two paths and three offsets; args must not include the program's name.
    if (positional.size() != 5) {
        parsed.action = command_action::usage;
        return parsed;
    }
    command_line& command = parsed.command;
    command.input_path = positional[0];
    command.output_path = positional[1];
    std::int32_t* targets[3] = {&command.offsets.x, &command.offsets.y, &command.offsets.z};
    for (int axis = 0; axis < 3; ++axis) {
        std::string why;
        // Each offset is stored as it is read: when z is bad, x and y are already set, so the
        // caller must go by action.
        if (!parse_offset(positional[2 + static_cast<std::size_t>(axis)], *targets[axis], why)) {
            parsed.action = command_action::bad_argument;
            // Gives, for example, "y offset 'abc' is not an integer".
            parsed.message = std::string(axis_names[axis]) + " offset '" +
                             std::string(positional[2 + static_cast<std::size_t>(axis)]) + "' " + why;
            return parsed;
        }
    }
    return parsed;
}

// Ends its own line, which help_text relies on when it goes straight on with a blank one.
std::string usage_line(std::string_view program)
{
    return "usage: " + std::string(program) + " <infile.map> <outfile.map> <x offset > <y offset> <z offset>\n";
}

std::string help_text(std::string_view program)
{
    return usage_line(program) +
           "\n"
           "Moves every point of a map by whole-number offsets and prints the bounds\n"
           "of the moved points.\n"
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
           "  --keep-case     keep letters as written (by default lines with a point\n"
           "                  group are lowercased)\n"
           "  -h, --help      show this help\n"
           "  --version       show the version\n"
           "\n"
           "Exit status: 0 success (warnings may have been printed), 1 the run failed\n"
           "(no output file was changed), 2 bad arguments, 128 + n stopped by signal n\n"
           "(Ctrl+C: 130). The manual page (man mapshift) and the README say more.\n";
}
