/*
 * Holds the command line's options in one constant table and answers two needs from it: finding an
 * option by its name or short form, and laying out the options part of the help text. Both walk
 * the table from the top, so its order is the order of the help. Nothing here reads an option's
 * value or acts on it; a caller gets the entry and goes by its id and flags.
 */
#include "run/option_table.h"

#include <array>

namespace {

// The two flags are takes_value, then repeatable. The size is written out: an entry too many does
// not compile, but one too few leaves a blank entry at the end, which find_option() would return
// for an empty name. Raise the number with each option added. Help lines are split at '\n' and
// need none at the end.
constexpr std::array<option_spec, 22> options{{
    {option_id::texture_lock, "--texture-lock", "", false, false, "--texture-lock",
     "change each face's texture offsets so that its texture\n"
     "moves with it instead of sliding across it"},
    {option_id::axis_rule, "--axis-rule", "", true, false, "--axis-rule=largest, --axis-rule=margin",
     "how --texture-lock picks the texture axes of classic\n"
     "faces, as the map's compiler does: 'largest' normal\n"
     "component (compilers of maps without patches or brush\n"
     "primitives), or 'margin' (an axis must win by 0.0001;\n"
     "compilers of maps with patchDef2 or brushDef blocks).\n"
     "By default the map decides: 'margin' if it holds such a\n"
     "block. Standard input is read once, so it gets\n"
     "'largest' unless this option says otherwise."},
    {option_id::keep_case, "--keep-case", "", false, false, "--keep-case",
     "keep letters as written (by default every line that\n"
     "holds a '(' is lowercased)"},
    {option_id::center, "--center", "", true, false, "--center, --center=GRID",
     "also move the centre of the map's geometry (brush\n"
     "corners, patch control points, entity origins) to the\n"
     "origin, on a grid of GRID units (default 1); the\n"
     "offsets given are added to that. Reads the input twice,\n"
     "so not for standard input"},
    {option_id::limit, "--limit", "", true, false, "--limit=N",
     "fail (status 3, no file changed) if the moved geometry\n"
     "reaches outside -N..N on any axis"},
    {option_id::dry_run, "--dry-run", "", false, false, "--dry-run", "do everything but write the output map"},
    {option_id::json, "--json", "", false, false, "--json", "print a JSON report instead of the summary line"},
    {option_id::plan, "--plan", "", true, false, "--plan=FILE.svg",
     "write a picture of the map in top and side views,\n"
     "before and after the move (never over one of the maps)"},
    {option_id::rotate, "--rotate", "", true, true, "--rotate=AXIS:DEGREES",
     "turn the map about AXIS (x, y or z) by a multiple of 90\n"
     "degrees from -270 to 270, counterclockwise seen from the\n"
     "axis's positive end (z:90 takes +x to +y); exact, before\n"
     "the offsets; may be given again, turns apply in order"},
    {option_id::mirror, "--mirror", "", true, true, "--mirror=AXIS",
     "negate that coordinate (in order with the turns); faces\n"
     "and patches are wound to keep facing out"},
    {option_id::about, "--about", "", true, false, "--about=X,Y,Z, --about=center",
     "the point turns and mirrors go about (default 0,0,0);\n"
     "center: the centre of the map's geometry, whole units;\n"
     "only with --rotate or --mirror"},
    {option_id::beside, "--beside", "", true, false, "--beside=SIDE[:GAP]",
     "with --into: place the map against BASE on SIDE (+x, -x,\n"
     "+y, -y, +z or -z), GAP units apart (default 0), centres\n"
     "lined up across and floors level; the offsets given are\n"
     "added to that"},
    {option_id::into, "--into", "", true, false, "--into=BASE.map",
     "write BASE with the moved map merged into it: its world\n"
     "brushes join BASE's world, its entities follow BASE's,\n"
     "and names they share are renamed (both read twice)"},
    {option_id::bake, "--bake", "", false, false, "--bake",
     "resolve prefab entities (misc_external_map) into the\n"
     "map: each gets its prefab's brushes and patches, placed\n"
     "exactly by its keys with textures locked, and the\n"
     "prefab's point entities follow it, names kept apart.\n"
     "Reads the input twice, so not for standard input"},
    {option_id::only, "--only", "", true, false, "--only=X1,Y1,Z1,X2,Y2,Z2",
     "keep only the brushes and patches wholly inside the box\n"
     "(two opposite corners; touching its faces counts as\n"
     "inside), the entities with pieces there, the point\n"
     "entities whose origin is there, and the world's keys.\n"
     "The box is in the map as read, before the move"},
    {option_id::except, "--except", "", true, false, "--except=X1,Y1,Z1,X2,Y2,Z2",
     "the opposite of --only: leave out what lies wholly\n"
     "inside the box"},
    {option_id::only_layer, "--only-layer", "", true, false, "--only-layer=NAME",
     "keep only what an editor put in the layer named NAME\n"
     "(\"Default Layer\" for what is in none), and the world's keys"},
    {option_id::only_class, "--only-class", "", true, false, "--only-class=GLOB",
     "keep only the entities whose classname matches the shell\n"
     "glob, in any case (the world's brushes when it matches\n"
     "worldspawn), and the world's keys"},
    {option_id::clip, "--clip", "", false, false, "--clip",
     "with --only or --except: cut brushes that cross the box\n"
     "at its planes, exactly, keeping the part inside (--only)\n"
     "or the parts outside (--except), each a brush of its own"},
    {option_id::clip_texture, "--clip-texture", "", true, false, "--clip-texture=NAME",
     "with --clip: the texture of the faces a cut adds (by\n"
     "default that of the brush's face nearest in direction)"},
    {option_id::help, "--help", "-h", false, false, "-h, --help", "show this help"},
    {option_id::version, "--version", "", false, false, "--version", "show the version"},
}};

// Labels this wide or wider stand on a line of their own.
constexpr std::size_t label_room = 16;
// 18 spaces: the two before each label plus label_room. Change one and the other must follow, or
// the later lines of help no longer stand under the first.
constexpr std::string_view help_indent = "                  ";

} // namespace

// The table lasts as long as the program, so the span, and the pointers find_option() gives out,
// can be kept.
std::span<const option_spec> option_table() { return options; }

// The whole name must match, letter case included: "--clip" does not find "--clip-texture", and
// "--center=64" finds nothing until the caller has cut it at the "=".
const option_spec* find_option(std::string_view name)
{
    // Most entries have an empty alias. Without the test for that, an empty name would match the
    // first of them, --texture-lock.
    for (const option_spec& option : options)
        if (name == option.name || (!option.alias.empty() && name == option.alias)) return &option;
    return nullptr;
}

std::string option_help()
{
    std::string text;
    for (const option_spec& option : options) {
        text += "  ";
        text += option.label;
        // True while the text stands on the label's own line, where the first line of help needs
        // no indent.
        bool first = true;
        // "--texture-lock" has 14 characters and gets 2 spaces, so its help starts in column 18,
        // counting from 0. "--rotate=AXIS:DEGREES" has 21, so its help starts on the next line,
        // indented like the rest.
        if (option.label.size() < label_room) {
            text.append(label_room - option.label.size(), ' ');
        } else {
            text += '\n';
            first = false;
        }
        std::string_view lines = option.help;
        while (!lines.empty()) {
            // On the last line nl is npos, and substr(0, npos) takes all that is left.
            const std::size_t nl = lines.find('\n');
            if (!first) text += help_indent;
            first = false;
            text += lines.substr(0, nl);
            text += '\n';
            // The npos case needs its own branch: npos + 1 wraps round to 0, so substr would give
            // the same last line again and the loop would not end.
            lines = nl == std::string_view::npos ? std::string_view() : lines.substr(nl + 1);
        }
    }
    return text;
}
