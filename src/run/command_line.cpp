/*
 * Turns the arguments into a parsed_command: an action, a message when something is wrong, and the
 * settings of the run. parse_command_line sorts each argument into options and positional ones;
 * option_reader checks an option and stores it in the command at once. Rules that tie options to
 * each other are checked only after the loop, so options may come in any order. The two paths and
 * three offsets are read last. The end of the file holds the usage and help texts.
 */
#include "run/command_line.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "run/option_table.h"
#include "text/map_syntax.h"

namespace {

const char* const axis_names[3] = {"x", "y", "z"};

} // namespace

// Reads as C's atoi does: leading white space, one sign, digits, and whatever follows is left
// alone. "12abc" gives 12 with ignored set to true. On failure value and ignored stay untouched
// and why holds the end of a sentence, which the caller puts after the offset it names.
bool parse_offset(std::string_view text, std::int32_t& value, std::string& why, bool* ignored)
{
    std::size_t i = 0;
    while (i < text.size() && is_c_space(text[i])) ++i;
    bool negative = false;
    // At most one sign is taken, so "+-5" finds no digit after the plus and is refused.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t digits = i;
    std::int64_t magnitude = 0;
    bool too_large = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // The magnitude may reach 2147483648, since that is what -2147483648 needs. Anything
        // larger is pinned to 2147483649, so the next step stays near 21 billion and a number of
        // any length cannot overflow 64 bits. too_large remembers it, whatever digits follow.
        if (magnitude > std::int64_t{INT32_MAX} + 1) too_large = true, magnitude = std::int64_t{INT32_MAX} + 2;
    }
    // No digit was read, as for "", "-" or "abc".
    if (i == digits) {
        why = "is not an integer";
        return false;
    }
    const std::int64_t signed_value = negative ? -magnitude : magnitude;
    // The sign decides the last case: "-2147483648" passes, "2147483648" is one too many.
    if (too_large || signed_value > INT32_MAX || signed_value < INT32_MIN) {
        why = "is outside the signed 32-bit range";
        return false;
    }
    value = static_cast<std::int32_t>(signed_value);
    // Trailing text is no error here. Callers that want the number and nothing else pass the
    // pointer and refuse on it.
    if (ignored) *ignored = i < text.size();
    return true;
}

namespace {

// A positive whole number and nothing else, up to the 32-bit limit.
bool parse_positive(std::string_view text, std::int32_t& value)
{
    // Ten digits hold every 32-bit value and cannot overflow the 64-bit sum, at most 9999999999.
    // Leading zeros count towards the ten.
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

// 0, 1 or 2 for "x", "y" or "z" (either case); -1 for anything else.
int axis_index(std::string_view text)
{
    if (text == "x" || text == "X") return 0;
    if (text == "y" || text == "Y") return 1;
    if (text == "z" || text == "Z") return 2;
    return -1;
}

// Counterclockwise quarter turns (0 to 3) for a multiple of 90 degrees from
// -270 to 270; -1 for anything else.
int quarter_turns(std::string_view degrees)
{
    static constexpr std::string_view turns[] = {"-270", "-180", "-90", "0", "90", "180", "270"};
    // Each step in the table adds one quarter, starting from 1 for "-270", and full circles drop
    // out: "-90" is at index 2 and gives 3, the same as "270" at index 6, where 7 % 4 is 3. The
    // text must match exactly, so "+90" and "090" are refused.
    for (int i = 0; i < 7; ++i)
        if (degrees == turns[i]) return (i + 1) % 4;
    return -1;
}

// "X,Y,Z": three whole numbers within 32 bits, nothing else.
bool parse_point(std::string_view text, int_triple& point)
{
    for (int axis = 0; axis < 3; ++axis) {
        const std::size_t comma = text.find(',');
        // The first two numbers need a comma after them and the third must have none, which
        // refuses both "1,2" and "1,2,3,4".
        if ((comma == std::string_view::npos) != (axis == 2)) return false;
        const std::string_view part = text.substr(0, comma);
        std::int32_t value = 0;
        std::string why;
        bool ignored = false;
        // parse_offset forgives white space in front and text behind; both are refused here. A
        // failure may leave the earlier axes already written to point, so callers must not use it
        // then.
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
    // "-5" and "-.5" are not options, so negative offsets need no "--" before them. A lone "-" is
    // too short to match and stays a path.
    return arg.size() > 1 && arg[0] == '-' && arg[1] != '-' && !is_digit(arg[1]) && arg[1] != '.';
}

// Reads one option at a time into the parsed command it refers to, which must outlive it. What
// cannot be acted on before all arguments are read (help, version, whether a point to turn about
// was given) is kept in its own flags.
struct option_reader {
    parsed_command& parsed;
    // Each option once, or again with the same value: name and value seen.
    std::vector<std::pair<std::string_view, std::string_view>> seen;

    // Returns false so that a reader can refuse in a single return statement; the false travels up
    // through apply and read and ends the parsing.
    bool refuse(std::string message)
    {
        parsed.action = command_action::bad_argument;
        parsed.message = std::move(message);
        return false;
    }

    bool read(std::string_view arg)
    {
        // Only the first '=' splits, so a value may hold more of them: "--into=a=b" has the value
        // "a=b". Without one the whole argument is the name.
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        const std::string_view value = equals == std::string_view::npos ? std::string_view() : arg.substr(equals + 1);
        const option_spec* option = find_option(name);
        if (!option) return refuse("unknown option '" + std::string(arg) + "' (see --help)");
        // Turns and mirrors add up, in order; every other option is one setting.
        for (const auto& [seen_name, seen_value] : seen) {
            // The whole argument is compared, not the meaning: "--center" and "--center=1" ask for
            // the same grid but count as different.
            if (!option->repeatable && seen_name == name && seen_value != arg)
                return refuse("option " + std::string(name) + " is given twice with different values ('" +
                              std::string(seen_value) + "' and '" + std::string(arg) + "')");
        }
        seen.emplace_back(name, arg);
        // Only a value too many is caught here. A missing one is left to the option's own reader,
        // because --center can do without.
        if (!option->takes_value && equals != std::string_view::npos)
            return refuse("option " + std::string(name) + " takes no value");
        return apply(option->id, arg, value, equals != std::string_view::npos);
    }

    // value is empty both for "--limit" and for "--limit="; has_value tells them apart for the
    // readers that care.
    bool apply(option_id id, std::string_view arg, std::string_view value, bool has_value)
    {
        command_line& c = parsed.command;
        switch (id) {
        case option_id::keep_case: c.keep_case = true; return true;
        case option_id::texture_lock: c.texture_lock = true; return true;
        case option_id::dry_run: c.dry_run = true; return true;
        case option_id::bake: c.bake = true; return true;
        case option_id::only: return read_cut(arg, value, cut_kind::only);
        case option_id::except: return read_cut(arg, value, cut_kind::except);
        case option_id::only_layer: return read_cut(arg, value, cut_kind::layer);
        case option_id::only_class: return read_cut(arg, value, cut_kind::classname);
        // Whether a box was given as well is checked after the last argument, as the box may come
        // later.
        case option_id::clip: c.cut.clip = true; return true;
        case option_id::clip_texture:
            if (value.empty()) return refuse("option '" + std::string(arg) + "' takes a texture name");
            c.cut.clip_texture = value;
            return true;
        case option_id::json: c.json = true; return true;
        case option_id::version: version = true; return true;
        case option_id::help: help = true; return true;
        case option_id::axis_rule: return read_axis_rule(arg, value);
        case option_id::center: return read_center(arg, value, has_value);
        case option_id::limit: return read_limit(arg, value, has_value);
        case option_id::into: return read_path(arg, value, "=BASE.map", c.base_path);
        case option_id::plan: return read_path(arg, value, "=FILE.svg", c.plan_path);
        case option_id::rotate: return read_rotate(arg, value);
        case option_id::mirror: return read_mirror(arg, value);
        case option_id::beside: return read_beside(arg, value);
        case option_id::about: return read_about(arg, value);
        }
        return refuse("unknown option '" + std::string(arg) + "' (see --help)");
    }

    // Without this option classic_axes stays unset, and that is how the run knows it may choose
    // the rule itself.
    bool read_axis_rule(std::string_view arg, std::string_view value)
    {
        if (value == "largest") parsed.command.classic_axes = axis_rule::largest;
        else if (value == "margin") parsed.command.classic_axes = axis_rule::margin;
        else return refuse("option '" + std::string(arg) + "' takes =largest or =margin (see --help)");
        return true;
    }

    bool read_center(std::string_view arg, std::string_view value, bool has_value)
    {
        // A bare "--center" means a grid of 1. "--center=" has a value, an empty one, and is
        // refused.
        std::int32_t grid = 1;
        if (has_value && !parse_positive(value, grid))
            return refuse("option '" + std::string(arg) + "' takes a positive whole number as its grid");
        parsed.command.center_grid = grid;
        return true;
    }

    bool read_limit(std::string_view arg, std::string_view value, bool has_value)
    {
        std::int32_t limit = 0;
        if (!has_value || !parse_positive(value, limit))
            return refuse("option '" + std::string(arg) + "' takes =N, a positive whole number");
        parsed.command.limit = limit;
        return true;
    }

    // form is the pattern the message shows when the value is missing. Whether the file exists is
    // not looked at here.
    bool read_path(std::string_view arg, std::string_view value, std::string_view form, std::string& path)
    {
        if (value.empty()) return refuse("option '" + std::string(arg) + "' takes " + std::string(form));
        path = value;
        return true;
    }

    bool read_rotate(std::string_view arg, std::string_view value)
    {
        // "z:90" gives axis 2 and one quarter. The length is tested first, so neither the colon
        // nor the degrees are read past the end, and "z:" is refused for want of degrees.
        const int axis = value.size() > 2 && value[1] == ':' ? axis_index(value.substr(0, 1)) : -1;
        const int quarters = axis < 0 ? -1 : quarter_turns(value.substr(2));
        if (quarters < 0)
            return refuse("option '" + std::string(arg) + "' takes =AXIS:DEGREES, AXIS x, y or z and DEGREES "
                          "a multiple of 90 from -270 to 270");
        // Added to the turn at once, so the order of the arguments is the order of the turns and
        // mirrors.
        parsed.command.turn.rotate(axis, quarters);
        // Set even for a turn by 0 degrees, so --about is accepted beside "--rotate=z:0".
        parsed.command.transformed = true;
        parsed.command.turn_options.emplace_back(arg);
        return true;
    }

    bool read_mirror(std::string_view arg, std::string_view value)
    {
        const int axis = axis_index(value);
        if (axis < 0) return refuse("option '" + std::string(arg) + "' takes =x, =y or =z");
        parsed.command.turn.mirror(axis);
        parsed.command.transformed = true;
        parsed.command.turn_options.emplace_back(arg);
        return true;
    }

    bool read_beside(std::string_view arg, std::string_view value)
    {
        // "+x:64" splits into the side "+x" and the gap "64"; without a colon the whole value is
        // the side and the gap keeps its default.
        const std::size_t colon = value.find(':');
        const std::string_view side = value.substr(0, colon);
        command_line::beside_place place;
        place.axis = side.size() == 2 && (side[0] == '+' || side[0] == '-') ? axis_index(side.substr(1)) : -1;
        // A side that is neither + nor - ends up as -1 here, but its axis is then -1 too and the
        // option is refused below.
        place.side = side.empty() || side[0] == '+' ? 1 : -1;
        bool ignored = false;
        std::string why;
        // The gap may be negative, but must be a bare number: "+x:", "+x: 4" and "+x:4u" are all
        // refused. The size test stands before the look at the first character, which would
        // otherwise lie past the end.
        if (place.axis < 0 || (colon != std::string_view::npos &&
                               (!parse_offset(value.substr(colon + 1), place.gap, why, &ignored) || ignored ||
                                value.size() == colon + 1 || is_c_space(value[colon + 1]))))
            return refuse("option '" + std::string(arg) + "' takes =SIDE or =SIDE:GAP, SIDE one of +x, -x, +y, "
                          "-y, +z, -z and GAP a whole number of units");
        parsed.command.beside = place;
        return true;
    }

    // One cut a run: a box, a layer or a class.
    bool read_cut(std::string_view arg, std::string_view value, cut_kind kind)
    {
        cut_request& cut = parsed.command.cut;
        // A kind other than none is the record that a cut was read before, so the kind is set only
        // after this test.
        if (cut.kind != cut_kind::none)
            return refuse("options " + cut.option + " and " + std::string(arg) + " are two cuts; give one");
        cut.kind = kind;
        // Kept as typed, value included; the message about --bake later cuts it down to the name.
        cut.option = arg;
        if (kind == cut_kind::layer || kind == cut_kind::classname) {
            if (value.empty()) return refuse("option '" + std::string(arg) + "' takes a name");
            cut.name = value;
            return true;
        }
        std::string why;
        const std::optional<geometry_bounds> box = read_box(value, why);
        if (!box) return refuse("option '" + std::string(arg) + "': " + why);
        cut.box = *box;
        return true;
    }

    bool read_about(std::string_view arg, std::string_view value)
    {
        // "center" leaves the point itself unset, since it is known only once the map has been
        // measured; the flag asks for it.
        if (value == "center") {
            parsed.command.about_center = true;
            about_given = true;
            return true;
        }
        if (!parse_point(value, parsed.command.about))
            return refuse("option '" + std::string(arg) + "' takes =X,Y,Z (whole numbers) or =center");
        about_given = true;
        return true;
    }

    bool help = false;
    bool version = false;
    bool about_given = false;
};

} // namespace

// Ends at the first mistake, with the action and one message set. Nothing is opened here, so paths
// are not checked.
parsed_command parse_command_line(std::span<const std::string_view> args)
{
    parsed_command parsed;
    std::vector<std::string_view> positional;
    bool options_done = false;
    option_reader options{parsed, {}};
    for (std::string_view arg : args) {
        // Once "--" was seen every argument is positional, a second "--" included. Before that, an
        // argument is an option if it starts with two dashes or looks like a short option.
        if (options_done || arg == "-" || !(arg.starts_with("--") || looks_like_short_option(arg))) {
            positional.push_back(arg);
        } else if (arg == "--") {
            options_done = true;
        } else if (!options.read(arg)) {
            return parsed;
        }
    }
    // Tested before the count of arguments, so --help works alone, and it wins over --version. A
    // mistyped option has already ended the loop by now and is reported instead.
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
    // Alone it would change nothing, and a script that dropped its turn
    // should hear of it.
    const bool boxed = command.cut.kind == cut_kind::only || command.cut.kind == cut_kind::except;
    // Either --clip has no box to cut at, or a clip texture is given without --clip. The second
    // case needs clip to be false, so clip alone is enough to choose the message.
    if ((command.cut.clip && !boxed) || (!command.cut.clip_texture.empty() && !command.cut.clip)) {
        parsed.action = command_action::bad_argument;
        parsed.message = command.cut.clip ? "--clip cuts brushes at a box: give --only=BOX or --except=BOX too"
                                          : "--clip-texture names the texture of the faces --clip adds: give --clip too";
        return parsed;
    }
    if (command.bake && command.cut.kind != cut_kind::none) {
        parsed.action = command_action::bad_argument;
        // "--only=" and its box become just "--only" in the message.
        parsed.message = "--bake and " + command.cut.option.substr(0, command.cut.option.find('=')) +
                         " cannot be combined yet: bake first, then cut the baked map";
        return parsed;
    }
    if (options.about_given && !command.transformed) {
        parsed.action = command_action::bad_argument;
        parsed.message = "--about gives the point turns and mirrors go about: give --rotate or --mirror too";
        return parsed;
    }
    command.input_path = positional[0];
    command.output_path = positional[1];
    // Lets one loop fill the three offsets from the third, fourth and fifth positional argument.
    std::int32_t* targets[3] = {&command.offsets.x, &command.offsets.y, &command.offsets.z};
    for (int axis = 0; axis < 3; ++axis) {
        const std::string_view text = positional[2 + static_cast<std::size_t>(axis)];
        std::string why;
        bool ignored = false;
        // The first bad offset ends the parsing: "abc" for x gives "x offset 'abc' is not an
        // integer".
        if (!parse_offset(text, *targets[axis], why, &ignored)) {
            parsed.action = command_action::bad_argument;
            parsed.message = std::string(axis_names[axis]) + " offset '" + std::string(text) + "' " + why;
            return parsed;
        }
        // Text after the digits does not stop the run but leaves a note: "12abc" gives "x offset
        // '12abc' read as 12".
        if (ignored)
            command.offset_notes.push_back(std::string(axis_names[axis]) + " offset '" + std::string(text) +
                                           "' read as " + std::to_string(*targets[axis]));
    }
    // No branch on this path has set the action, so it still has its default, and run_mapshift
    // goes on to move the map only if that is run.
    return parsed;
}

// Ends with a line break of its own, so it can be printed as it is or stand at the head of the
// help text.
std::string usage_line(std::string_view program)
{
    return "usage: " + std::string(program) + " <infile.map> <outfile.map> <x offset > <y offset> <z offset>\n";
}

// The option list comes from option_help(), so this text holds only what stands around it. The
// exit statuses are spelled out by hand and have to follow the ones the run returns.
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
           "Options:\n" +
           option_help() +
           "\n"
           "Exit status: 0 success (warnings may have been printed), 1 the run failed\n"
           "(no output file was changed), 2 bad arguments, 3 the moved map reaches\n"
           "beyond --limit (no file changed), 128 + n stopped by signal n (Ctrl+C: 130).\n"
           "The manual page (man mapshift) and the README say more.\n";
}
