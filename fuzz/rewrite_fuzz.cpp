// Fuzz target for the line rewriter. The first byte holds option flags, the
// next twelve the x, y and z offsets; the rest is a map. Beyond crashes and
// undefined behaviour, it checks properties every map must keep.
#include <array>
#include <cstdint>
#include <set>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bake/prefab_pieces.h"
#include "bake/prefab_scale.h"
#include "cut/cut_plan.h"
#include "map/exact_bounds.h"
#include "map/map_geometry.h"
#include "rewrite/direction_keys.h"
#include "place/plan_svg.h"
#include "rewrite/map_rewriter.h"
#include "reference_reading.h"
#include "text/decimal_arithmetic.h"
#include "rewrite_helpers.h"

namespace {

std::vector<std::string_view> split_lines(std::string_view map)
{
    std::vector<std::string_view> lines;
    while (!map.empty()) {
        const std::size_t nl = map.find('\n');
        const std::size_t length = nl == std::string_view::npos ? map.size() : nl + 1;
        lines.push_back(map.substr(0, length));
        map.remove_prefix(length);
    }
    return lines;
}

// The text with a space wherever a sign touched the number before it, and
// without plus signs: a turn moves numbers to other places, where one that
// touched its neighbour through its sign may stand apart from it, and
// negating "+5" twice gives "5".
std::string spaced_signs(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool after_number = i > 0 && ((text[i - 1] >= '0' && text[i - 1] <= '9') || text[i - 1] == '.');
        if ((c == '+' || c == '-') && after_number) out += ' ';
        if (c == '+' && i + 1 < text.size() && ((text[i + 1] >= '0' && text[i + 1] <= '9') || text[i + 1] == '.'))
            continue;
        out += c;
    }
    return out;
}

[[noreturn]] void property_failed(const char* what)
{
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

// A line ended by LF in a read block may take the fast route; rewrite_line,
// given it without its LF, takes the general one. Both must write the same.
void check_paths_agree(std::string_view content, const rewrite_settings& settings)
{
    const std::string with_lf = std::string(content) + "\n";
    rewrite_context a, b;
    bounds box_a = bounds_init(), box_b = bounds_init();
    byte_buffer out_a, out_b;
    rewrite_line("{\n", settings, a, {box_a}, out_a); // past the map's first line
    rewrite_line("{\n", settings, b, {box_b}, out_b);
    out_a.clear();
    out_b.clear();
    const line_report ra = rewrite_in_block(with_lf, settings, a, box_a, out_a);
    const line_report rb = rewrite_line(content, settings, b, {box_b}, out_b);
    if (ra.out_of_range != rb.out_of_range) property_failed("fast and general paths disagree on range");
    if (ra.out_of_range) return;
    std::string general(out_b.view());
    if (general.empty() || general.back() != '\n') general += '\n';
    if (out_a.view() != general) property_failed("fast and general paths write different lines");
    if (!(box_a == box_b)) property_failed("fast and general paths widen the bounds differently");
    if (ra.kept_groups != rb.kept_groups) property_failed("fast and general paths count kept groups differently");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t header = 13;
    if (size < header) return 0;
    rewrite_settings settings;
    settings.keep_case = data[0] & 1;
    settings.texture_lock = data[0] & 2;
    settings.classic_axes = data[0] & 4 ? axis_rule::margin : axis_rule::largest;
    std::int32_t offsets[3];
    std::memcpy(offsets, data + 1, sizeof offsets);
    settings.move.offsets = {offsets[0], offsets[1], offsets[2]};
    const std::string_view map(reinterpret_cast<const char*>(data + header), size - header);

    // Every rule reads a line's groups from its parse: it must say what a
    // plain reading says.
    for (std::string_view line : split_lines(map))
        if (!reference::disagreement(line).empty()) property_failed("the parsed line disagrees with a plain reading");

    const map_result moved = rewrite_map(map, settings);

    // The geometry reads any text; its outlines and picture stay sane.
    map_geometry plan(true);
    plan.note_lines(map);
    plan.finish();
    const plan_view view{plan, nullptr, settings.move.offsets, plan.bounds(), plan.bounds().moved(settings.move.offsets),
                         std::nullopt};
    const std::string svg = plan_svg(view);
    if (svg.rfind("<svg", 0) != 0 || svg.find("nan") != std::string::npos || svg.find("inf") != std::string::npos)
        property_failed("the plan picture is not a picture");

    // The exact bounds agree with the integer ones they refine.
    exact_bounds exact;
    const map_result noted = rewrite_map(map, settings, {.exact = &exact});
    if (noted.output != moved.output || !(noted.box == moved.box)) property_failed("noting exact bounds changed the map");
    // Read blocks, where the fast route keeps whole numbers' bounds, note
    // the same exact bounds as single lines.
    exact_bounds exact_blocks;
    const map_result noted_blocks = rewrite_map_in_blocks(map, settings, {.exact = &exact_blocks});
    if (!noted.out_of_range && !noted_blocks.out_of_range &&
        (noted_blocks.output != noted.output || !(noted_blocks.box == noted.box) || exact_blocks.mins() != exact.mins() ||
         exact_blocks.maxs() != exact.maxs()))
        property_failed("blocks and lines note different exact bounds");

    // Read blocks give what single lines give.
    const map_result blocks = rewrite_map_in_blocks(map, settings);
    if (blocks.out_of_range != moved.out_of_range) property_failed("blocks and lines disagree on range");
    if (!moved.out_of_range && (blocks.output != moved.output || !(blocks.box == moved.box)))
        property_failed("blocks and lines write different maps");

    // Lines with no group and no quote never change.
    if (!moved.out_of_range) {
        const auto in_lines = split_lines(map);
        const auto out_lines = split_lines(moved.output);
        if (in_lines.size() != out_lines.size()) property_failed("line count changed");
        for (std::size_t i = 0; i < in_lines.size(); ++i) {
            const std::string_view line = in_lines[i];
            if (line.find('(') == std::string_view::npos && line.find('"') == std::string_view::npos &&
                out_lines[i] != line)
                property_failed("a line without groups or quotes changed");
        }
    }

    // Moving by t and back by -t gives what moving by nothing gives. Texture
    // lock rounds its offsets, so it is left out here.
    const bool negatable = settings.move.offsets.x != INT32_MIN && settings.move.offsets.y != INT32_MIN &&
                           settings.move.offsets.z != INT32_MIN;
    if (negatable) {
        rewrite_settings forward = settings, back = settings, still = settings;
        forward.texture_lock = back.texture_lock = still.texture_lock = false;
        back.move.offsets = {-settings.move.offsets.x, -settings.move.offsets.y, -settings.move.offsets.z};
        still.move.offsets = {0, 0, 0};
        const map_result there = rewrite_map(map, forward);
        if (!there.out_of_range) {
            const map_result back_again = rewrite_map(there.output, back);
            const map_result unmoved = rewrite_map(map, still);
            if (!back_again.out_of_range && !unmoved.out_of_range && back_again.output != unmoved.output)
                property_failed("moving there and back differs from not moving");
        }
    }

    // Turning there and back gives what not moving gives: every turned
    // number is an input number, perhaps negated, and a mirror's rewinding
    // undoes itself. The turn comes from the option byte's high bits.
    {
        const int pick = data[0] >> 3;
        rewrite_settings turn = settings, undo = settings, still = settings;
        turn.texture_lock = undo.texture_lock = still.texture_lock = false;
        turn.move.offsets = undo.move.offsets = still.move.offsets = {0, 0, 0};
        turn.move.turn.rotate(pick % 3, (pick / 3) % 4);
        if (pick & 16) turn.move.turn.mirror((pick / 12) % 3);
        undo.move.turn = turn.move.turn.inverse();
        const map_result there = rewrite_map(map, turn);
        const map_result unmoved = rewrite_map(map, still);
        // A group transform a turn cannot compose (its last row is not 0 0
        // 0 1) is kept whole, where a plain move rewrites its last column.
        const bool same_keeping = there.warnings.transforms.count == unmoved.warnings.transforms.count;
        // Keys that hold directions are turned in degrees, written afresh
        // ("01" comes back as "1"): the unit tests check their round trips.
        bool directions = false;
        for (std::string_view line : split_lines(map))
            directions = directions || holds_a_direction_key(line.data(), line.data() + line.size());
        if (!there.out_of_range && !unmoved.out_of_range && same_keeping && !directions) {
            const map_result back_again = rewrite_map(there.output, undo);
            if (!back_again.out_of_range && spaced_signs(back_again.output) != spaced_signs(unmoved.output))
                property_failed("turning there and back differs from not moving");
        }
    }

    // The fast route turns too: it must write what the general one writes.
    rewrite_settings turned = settings;
    turned.move.turn.rotate((data[0] >> 3) % 3, ((data[0] >> 3) / 3) % 4);
    if (data[0] & 128) turned.move.turn.mirror((data[0] >> 4) % 3);
    {
        const map_result lines = rewrite_map(map, turned);
        const map_result blocks = rewrite_map_in_blocks(map, turned);
        if (blocks.out_of_range != lines.out_of_range) property_failed("turned blocks and lines disagree on range");
        if (!lines.out_of_range && (blocks.output != lines.output || !(blocks.box == lines.box)))
            property_failed("turned blocks and lines write different maps");
    }

    // The geometry that follows the rewrite (taking the points the fast
    // route has read) and the one that reads read blocks quickly find what
    // the one reading line by line finds.
    {
        map_geometry by_lines(false, true), quick(false, true), followed(false, true);
        for (map_geometry* g : {&by_lines, &quick, &followed}) {
            g->set_move(turned.move.turn, turned.move.offsets);
            g->watch_limit(4096);
        }
        by_lines.note_lines(map);
        const padded_copy padded(map, lookalike_padding);
        quick.note_lines(padded.lines());
        const map_result moved_following = rewrite_map_in_blocks(map, turned, {.geometry = &followed});
        if (!moved_following.out_of_range) {
            for (map_geometry* g : {&by_lines, &quick, &followed}) g->finish();
            for (const map_geometry* g : {&quick, &followed}) {
                const auto& a = g->breach();
                const auto& b = by_lines.breach();
                if (!(g->bounds() == by_lines.bounds()) || g->empty_brushes() != by_lines.empty_brushes() ||
                    g->first_empty_line() != by_lines.first_empty_line() || g->pieces().size() != by_lines.pieces().size() ||
                    a.has_value() != b.has_value() ||
                    (a && (a->line != b->line || a->what != b->what || a->axis != b->axis || a->value != b->value)))
                    property_failed("the ways of reading the geometry disagree");
                for (std::size_t i = 0; i < g->pieces().size(); ++i)
                    if (!(g->pieces()[i].box == by_lines.pieces()[i].box) || g->pieces()[i].line != by_lines.pieces()[i].line)
                        property_failed("the ways of reading the geometry find different pieces");
            }
        }
    }

    // A prefab scaled for a bake keeps its lines, and those without digits
    // as they were; split for a bake and renamed apart, it stays whole.
    {
        static const char* const sizes[] = {"2", "0.5", "1", "1.25", "3", "1e1"};
        std::array<map_number, 3> factors;
        for (std::size_t i = 0; i < 3; ++i) read_number(sizes[(data[1 + i] ^ data[0]) % 6], factors[i]);
        std::string scaled;
        const scale_outcome outcome = scale_prefab(map, factors, scaled);
        if (!outcome.plane_line && !outcome.long_line) {
            const auto in_lines = split_lines(map), out_lines = split_lines(scaled);
            if (in_lines.size() != out_lines.size()) property_failed("scaling changed the line count");
            for (std::size_t i = 0; i < in_lines.size() && i < out_lines.size(); ++i)
                if (!has_digit(in_lines[i].data(), in_lines[i].data() + in_lines[i].size()) && in_lines[i] != out_lines[i])
                    property_failed("scaling changed a line without digits");
        }
        prefab_pieces pieces;
        split_prefab(map, data[0] & 8, pieces);
        std::set<std::string> taken{"a", "lamp"};
        rename_apart(pieces.entities, data[0] & 8, taken);
    }

    // A box cut, clipped or not, planned from one reading and written
    // through the pass; without clipping, --only and --except of one box
    // keep every piece once between them. (For one input in four: the
    // other properties read every input many times already.)
    if ((data[0] & 0x60) == 0x60) {
        const micro unit = micro_per_unit;
        geometry_bounds box;
        box.include(micro_point{-64 * unit, -64 * unit, -64 * unit});
        box.include(micro_point{(data[1] % 64 + 1) * 8 * unit, (data[2] % 64 + 1) * 8 * unit, (data[3] % 64 + 1) * 8 * unit});
        std::int64_t kept_pieces = 0, all_pieces = -1;
        for (const cut_kind kind : {cut_kind::only, cut_kind::except}) {
            cut_request request{kind, box, "", "--only", (data[0] & 16) != 0, ""};
            map_geometry geometry(false, true);
            geometry.note_lines(map);
            geometry.finish();
            cut_survey survey;
            survey.follow(&request, &geometry);
            survey.lines_read(map);
            const cut_plan plan = plan_cut(request, survey, geometry);
            pass_settings cut_settings;
            cut_settings.rewrite = settings;
            cut_settings.splices = &plan.splices;
            rewrite_text(map, cut_settings);
            kept_pieces += plan.kept.pieces;
            all_pieces = plan.kept.pieces + plan.left_out.pieces;
        }
        if (!(data[0] & 16) && kept_pieces != all_pieces) property_failed("--only and --except do not share the pieces out");
    }

    for (std::string_view line : split_lines(map).size() <= 64 ? split_lines(map) : std::vector<std::string_view>{}) {
        if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
        if (line.find('\n') == std::string_view::npos) {
            check_paths_agree(line, settings);
            check_paths_agree(line, turned);
        }
    }
    return 0;
}
