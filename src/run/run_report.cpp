/*
 * Builds the JSON report of a run by joining strings, with no JSON library. report_json fixes the
 * turn once, then strings together fragments from the section builders; each builder returns one
 * or more `"key":value` pairs without a leading comma, and report_json puts the commas between
 * them. Free text goes through quoted, while coordinates and counts are inserted as bare tokens. A
 * section that does not apply is written as null instead of being left out, so the top-level keys
 * are the same for each run.
 */
#include "run/run_report.h"

#include <cstdio>

#include "run/version.h"

namespace {

// A JSON string. Bytes that do not form UTF-8 are written as the code
// points of the same value (as if Latin-1), so the JSON stays valid.
std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the sequence: 0xC3 >> 5 is 6, so two bytes are
        // expected. A continuation byte with no lead, or a byte from 0xF8 up, gives 0.
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // A sequence cut off by the end of the text or by a byte that is no continuation sets
        // length to 0, which also ends this loop. Only the lead byte is then escaped below, and
        // the scan resumes at the byte after it.
        for (std::size_t k = 1; k < length; ++k)
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) length = 0;
        if (length > 1) {
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        char escaped[8];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c >= 0x7F) {
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    return out + "\"";
}


std::string wide_triple(const offset64& t)
{
    // Three 64-bit values of at most 20 characters each, two commas, two brackets and the
    // terminator come to 65 bytes, so n is never a truncated length.
    char text[80];
    const int n = std::snprintf(text, sizeof text, "[%lld,%lld,%lld]", static_cast<long long>(t[0]),
                                static_cast<long long>(t[1]), static_cast<long long>(t[2]));
    return std::string(text, static_cast<std::size_t>(n));
}

std::string triple(const int_triple& t) { return wide_triple({t.x, t.y, t.z}); }

std::string exact_box(const std::optional<exact_bounds>& b)
{
    // A box that was never set and one that encloses nothing both read as null, so a reader of the
    // report cannot tell them apart.
    if (!b || b->empty()) return "null";
    std::string j = "{\"mins\":[";
    for (std::size_t i = 0; i < 3; ++i) j += (i ? "," : "") + b->mins()[i];
    j += "],\"maxs\":[";
    for (std::size_t i = 0; i < 3; ++i) j += (i ? "," : "") + b->maxs()[i];
    return j + "]}";
}

std::string geometry_box(const geometry_bounds& b)
{
    if (b.empty()) return "null";
    std::string j = "{\"mins\":[";
    for (std::size_t i = 0; i < 3; ++i) j.append(i ? "," : "").append(micro_text(b.mins[i]));
    j += "],\"maxs\":[";
    for (std::size_t i = 0; i < 3; ++i) j.append(i ? "," : "").append(micro_text(b.maxs[i]));
    return j + "]}";
}

// The warnings and the faces texture lock kept, as arrays.
std::string warnings_json(const run_report& r)
{
    std::string j = "\"warnings\":[";
    for (std::size_t i = 0; i < r.warnings.size(); ++i) {
        const warning_entry& w = r.warnings[i];
        // The comma and the brace are chosen together, so entries are separated without a trailing
        // comma. A first_line of 0 stands for no line and is written as null.
        j += (i ? ",{" : "{") + std::string("\"kind\":") + quoted(w.kind) + ",\"count\":" + std::to_string(w.count) +
             ",\"first_line\":" + (w.first_line ? std::to_string(w.first_line) : std::string("null")) +
             ",\"message\":" + quoted(w.text) + "}";
    }
    j += "],\"kept_faces\":[";
    for (std::size_t i = 0; i < r.kept_faces.size(); ++i) {
        if (i) j += ',';
        j += std::to_string(r.kept_faces[i]);
    }
    return j + "]";
}

std::string limit_json(const run_report& r)
{
    std::string j = "\"limit\":" + (r.limit ? std::to_string(*r.limit) : std::string("null"));
    // Three states: null without a limit, false when a breach was recorded, true otherwise. The
    // breach object below depends on r.breach alone.
    j += ",\"limit_held\":" + std::string(!r.limit ? "null" : r.breach ? "false" : "true");
    if (!r.breach) return j + ",\"limit_breach\":null";
    return j + ",\"limit_breach\":{\"line\":" + std::to_string(r.breach->line) + ",\"what\":" + quoted(r.breach->what) +
           ",\"axis\":\"" + std::string(1, r.breach->axis) + "\",\"value\":" + micro_text(r.breach->value) + "}";
}

// The merge: renames, the merged map's bounds, the overlap.
std::string merge_json(const run_report& r, const turn_matrix& turn)
{
    // An empty base path is what marks a run without a merge; no other field is consulted.
    if (r.base_path.empty()) return "\"merge\":null";
    // Works on a copy that grows to the union: including both extremes of the moved map on each
    // axis is enough to enclose it. The moved box is folded in only when it holds something.
    exact_bounds merged = r.base_exact;
    if (!r.exact_after.empty()) {
        for (int axis = 0; axis < 3; ++axis) {
            merged.include(axis, r.exact_after.mins()[static_cast<std::size_t>(axis)]);
            merged.include(axis, r.exact_after.maxs()[static_cast<std::size_t>(axis)]);
        }
    }
    std::string j = "\"merge\":{\"base\":" + quoted(r.base_path) + ",\"renames\":[";
    for (std::size_t i = 0; i < r.renames.size(); ++i)
        j += (i ? ",{" : "{") + std::string("\"from\":") + quoted(r.renames[i].first) +
             ",\"to\":" + quoted(r.renames[i].second) + "}";
    geometry_bounds merged_geometry = r.base_geometry;
    // Unlike exact_after, which is already in moved coordinates, the geometry is stored as it was
    // before the move, so it has to be turned and then translated before it can join the base's
    // box.
    merged_geometry.include(turn.apply(r.geometry_before).moved(r.translation));
    j += "],\"bounds\":" + geometry_box(merged_geometry) + ",\"points_bounds\":" + exact_box(merged);
    return j + ",\"overlap\":{\"count\":" + std::to_string(r.overlapping) + ",\"box\":" + geometry_box(r.overlap_box) +
           "}}";
}

// The prefab entities baked, or null without --bake.
std::string baked_json(const run_report& r, bool bake)
{
    // With the option given but no prefab baked the result is an empty array, which keeps that
    // case distinct from null.
    if (!bake) return "\"baked\":null";
    std::string j = "\"baked\":[";
    for (std::size_t i = 0; i < r.baked.size(); ++i) {
        const baked_entity& b = r.baked[i];
        j += (i ? ",{" : "{") + std::string("\"line\":") + std::to_string(b.line) + ",\"file\":" + quoted(b.file) +
             ",\"matrix\":" + matrix_json(b.placement.turn) + ",\"origin\":" + triple(b.placement.offsets) +
             ",\"scale\":[" + b.scale[0] + "," + b.scale[1] + "," + b.scale[2] + "]" +
             ",\"pieces\":" + std::to_string(b.pieces) + ",\"entities\":" + std::to_string(b.entities) +
             ",\"kept_faces\":" + std::to_string(b.kept_faces) + "}";
    }
    return j + "]";
}

// What a cut kept and left out, or null without one.
std::string cut_json(const run_report& r)
{
    if (!r.cut) return "\"cut\":null";
    const cut_summary& c = *r.cut;
    // Indexed by the numeric value of cut_kind, so the names must stay in the order of the
    // enumerators. A kind added there without a name here would read past the end of the array.
    static const char* const kinds[] = {"none", "only", "except", "layer", "class"};
    std::string j = "\"cut\":{\"kind\":\"" + std::string(kinds[static_cast<int>(c.request.kind)]) + "\"";
    // The only and except kinds are described by a box and the remaining kinds by a name;
    // whichever does not apply is null.
    const bool boxed = c.request.kind == cut_kind::only || c.request.kind == cut_kind::except;
    j += ",\"box\":" + (boxed ? geometry_box(c.request.box) : std::string("null"));
    j += ",\"name\":" + (boxed ? std::string("null") : quoted(c.request.name));
    auto counts = [](const cut_counts& n) {
        return "{\"pieces\":" + std::to_string(n.pieces) + ",\"entities\":" + std::to_string(n.entities) + "}";
    };
    // The clip counts are null when clipping was not asked for, so zeros there mean that it was
    // asked for and found nothing.
    return j + ",\"kept\":" + counts(c.kept) + ",\"left_out\":" + counts(c.left_out) +
           ",\"unplaced\":" + std::to_string(c.unplaced) + ",\"clip\":" +
           (c.request.clip ? "{\"cut\":" + std::to_string(c.clipped) + ",\"thin\":" + std::to_string(c.thin) +
                                 ",\"patches\":" + std::to_string(c.crossing_patches) + "}"
                           : std::string("null")) +
           "}";
}

// Where the map went: offsets, the transform, the bounds before and after.
std::string placing_json(const run_report& r, const turn_matrix& turn)
{
    std::string j = "\"offsets\":{\"given\":" + triple(r.offsets_given);
    // The centring offset is held in 64 bits and goes straight to wide_triple; the others are
    // int_triple values that triple widens first.
    j += ",\"center\":" + (r.center_offsets ? wide_triple(*r.center_offsets) : std::string("null"));
    j += ",\"beside\":" + (r.beside ? triple(*r.beside) : std::string("null"));
    j += ",\"applied\":" + triple(r.offsets_applied) + "}";
    if (r.turn)
        j += ",\"transform\":{\"matrix\":" + matrix_json(turn) + ",\"about\":" + triple(r.turn->about) +
             ",\"translation\":" + triple(r.translation) + "}";
    else
        j += ",\"transform\":null";
    // Only one box of each kind is stored, and the other is derived. Geometry is kept from before
    // the move and carried forward here; the points' box is kept from after it and turned back
    // below. Swapping the two directions would report the move twice or undo it.
    j += ",\"bounds\":{\"before\":" + geometry_box(r.geometry_before) +
         ",\"after\":" + geometry_box(turn.apply(r.geometry_before).moved(r.translation)) + "}";
    return j + ",\"points_bounds\":{\"before\":" + exact_box(r.exact_after.turned_back(turn, r.translation)) +
           ",\"after\":" + exact_box(r.exact_after) + "}";
}

} // namespace

std::string report_json(const run_report& r)
{
    // Without a turn a default matrix is passed on, so the builders can apply it without testing
    // for one; placing_json looks at r.turn itself to decide whether to write the transform.
    const turn_matrix turn = r.turn ? r.turn->turn : turn_matrix{};
    std::string j = "{\"version\":" + quoted(mapshift_version);
    // Paths are null only in the report of a command line that named none.
    j += ",\"input\":" + (r.input_path.empty() ? std::string("null") : quoted(r.input_path));
    j += ",\"output\":" + (r.output_path.empty() ? std::string("null") : quoted(r.output_path));
    j += ",\"dry_run\":" + std::string(r.dry_run ? "true" : "false");
    j += ",\"plan\":" + (r.plan_path.empty() ? std::string("null") : quoted(r.plan_path));
    j.append(",").append(placing_json(r, turn));
    j += ",\"complete\":" + std::string(r.complete ? "true" : "false");
    j += ",\"lines_read\":" + std::to_string(r.lines_read);
    // The number of points comes from the bounds gathered after the move, the other counts from
    // the tally.
    j += ",\"counts\":{\"points\":" + std::to_string(r.after.points) +
         ",\"origins\":" + std::to_string(r.tally.origins) + ",\"faces\":" + std::to_string(r.tally.faces) +
         ",\"patches\":" + std::to_string(r.tally.patches) + ",\"entities\":" + std::to_string(r.tally.entities) +
         ",\"locked_faces\":" + std::to_string(r.tally.locked_faces) + "}";
    j.append(",").append(warnings_json(r)).append(",").append(limit_json(r)).append(",").append(merge_json(r, turn));
    j.append(",").append(baked_json(r, r.bake)).append(",").append(cut_json(r));
    j += ",\"error\":" + (r.error.empty() ? std::string("null") : quoted(r.error));
    j += ",\"exit_status\":" + std::to_string(r.exit_status) + "}\n";
    return j;
}
